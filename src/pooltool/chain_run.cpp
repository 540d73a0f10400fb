// The chain of BimixD runs (see chain_run.h).  The total between the steps
// stays in memory: the read stage takes it through a file of its own in the
// table of file operations, which serves those bytes and hands every other
// file to the system's operations.
#include "pooltool/chain_run.h"

#include <cstring>
#include <string>
#include <vector>

#include "exact/sample_input.h"
#include "platform/break_event.h"
#include "platform/files.h"
#include "pooling/pool.h"
#include "pooltool/element_names.h"
#include "pooltool/input_faults.h"
#include "pooltool/pool_output.h"
#include "pooltool/report.h"
#include "runtime/standard_write.h"
#include "runtime/stop.h"
#include "statsfile/layout.h"
#include "statsfile/reader.h"
#include "statsfile/writer.h"

namespace {

SampleStats FirstSample;
SampleStats SecondSample;
TotalStats Totals;
TextInput FirstInput;
TextInput SecondInput;
SampleInput CountingInput;

// The total of the last step, as BimixD writes it.
char Total[MaxTotalsBytes];
size_t TotalLength = 0;
size_t TotalRead = 0;

// The open total file of the table below.
constexpr intptr_t TotalFileValue = -2;

int ReadWithTotal(SystemFile file, void* buffer, size_t size, size_t& got) {
  if (file.Value != TotalFileValue) return SystemFileOperations.Read(file, buffer, size, got);
  got = TotalLength - TotalRead < size ? TotalLength - TotalRead : size;
  memcpy(buffer, Total + TotalRead, got);
  TotalRead += got;
  return 0;
}

int CloseWithTotal(SystemFile file) {
  return file.Value == TotalFileValue ? 0 : SystemFileOperations.Close(file);
}

// The step that runs, for the line after a stop report.
std::string StepText;

void ReportStop(const char* text, size_t length) {
  std::string line(text, length);
  line += "\n";
  WriteWholeToStandard(StandardStream::Error, line.data(), line.size());
  Say(StepText + " stopped");
}

[[noreturn]] void NotEnoughElements(const char* name) {
  Say(StepText + ": not enough elements in " + (name == nullptr ? std::string("the total") : FileLabel(name)) +
      " (is the number of variables right?)");
  Halt(ExitInputOrOutput);
}

// Opens a file of the chain for the read stage; false after a report.
bool OpenChainInput(TextInput& input, const char* name) {
  StartTextInput(input, name[0] == '\0');
  if (input.Standard) {
    if (StandardStreamClosed(StandardStream::Input)) {
      Say("cannot read standard input: " + OutcomeText(ClosedStreamError));
      return false;
    }
    input.File = StandardFile(StandardStream::Input);
    return true;
  }
  int outcome;
  while ((outcome = Files.OpenInput(name, input.File)) == FileInterrupted) {
    if (BreakRaised()) Halt(ExitBreak);
  }
  if (outcome != 0) {
    Say(FileLabel(name) + ": cannot open: " + OutcomeText(outcome));
    return false;
  }
  return true;
}

void OpenTotal(TextInput& input) {
  StartTextInput(input, false);
  input.File = SystemFile{TotalFileValue};
  TotalRead = 0;
}

// n from the first file's element count, as the exact pooling infers it.
bool InferChainVariables(const char* name, int& n) {
  std::vector<ExactNumber> elements;
  InputFault fault;
  if (!OpenReported(CountingInput, name)) return false;
  const bool read = ReadElements(CountingInput, -1, LayoutElementCount(ChainVariables), elements, fault);
  CloseSampleInput(CountingInput);
  if (!read) {
    ReportInputFault(name, -1, ChainVariables, fault);
    return false;
  }
  return VariablesFromCount(name, elements.size(), ChainVariables, n);
}

std::string Quoted(const char* name) { return name[0] == '\0' ? std::string("\"\"") : std::string(name); }

}  // namespace

int RunChain(const PoolOptions& options) {
  const std::vector<const char*>& files = options.Files;
  int n = options.Variables;
  // Standard input can be read only once: it cannot be counted first.
  if (n < 0 && files[0][0] == '\0') {
    Say("--chain cannot infer the number of variables from standard input: give it with -n");
    return ExitUsage;
  }
  if (n < 0 && !InferChainVariables(files[0], n)) return ExitInputOrOutput;

  FileOperations chained = SystemFileOperations;
  chained.Read = ReadWithTotal;
  chained.Close = CloseWithTotal;
  Files = chained;
  SetStopReporter(ReportStop);

  for (size_t step = 1; step < files.size(); ++step) {
    const char* second = files[step];
    const std::string count = std::to_string(n);
    if (step == 1) {
      StepText = "step 1 (BimixD " + count + " " + Quoted(files[0]) + " " + Quoted(second) + " t)";
      if (!OpenChainInput(FirstInput, files[0])) return ExitInputOrOutput;
    } else {
      StepText = "step " + std::to_string(step) + " (BimixD " + count + " t " + Quoted(second) + " t y)";
      OpenTotal(FirstInput);
    }
    if (!OpenChainInput(SecondInput, second)) return ExitInputOrOutput;
    const char* firstName = step == 1 ? files[0] : nullptr;
    ReadSamples(n, SampleSource{&FirstInput, firstName}, SampleSource{&SecondInput, second}, FirstSample,
                SecondSample, NotEnoughElements);
    CloseTextInput(FirstInput);
    CloseTextInput(SecondInput);
    PoolSamples(FirstSample, SecondSample, n, Totals);
    TotalLength = FormatTotals(n, Totals, Total);
  }
  Files = SystemFileOperations;
  return WritePoolOutput(options.Output, Total, TotalLength) ? ExitSuccess : ExitInputOrOutput;
}
