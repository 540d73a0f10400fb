// The chain of BimixD runs (see chain_run.h).  The total between the steps
// stays in memory: the read stage takes it as an input of those bytes.  The
// steps run with every fault masked, their stops found as outcomes.
#include "pooltool/chain_run.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "exact/sample_input.h"
#include "platform/break_event.h"
#include "platform/files.h"
#include "pooling/float_env.h"
#include "pooling/pool.h"
#include "pooltool/element_names.h"
#include "pooltool/input_faults.h"
#include "pooltool/pool_output.h"
#include "pooltool/report.h"
#include "runtime/standard_write.h"
#include "statsfile/layout.h"
#include "statsfile/reader.h"
#include "statsfile/text_input.h"
#include "statsfile/writer.h"
#include "stop/stop.h"

namespace {

// The records of the chain's steps.
struct ChainRecords {
  SampleStats FirstSample;
  SampleStats SecondSample;
  TotalStats Totals;
  TextInput FirstInput;
  TextInput SecondInput;
  // The total of the last step, as BimixD writes it.
  char Total[MaxTotalsBytes];
  size_t TotalLength;
};

// The chain's inputs: the system's files, the break asked between blocks.
InputSettings ChainReading() { return InputSettings{&SystemFileOperations, BreakHook, ProgramInputBlock}; }

// The run-time stop of a step, as BimixD reports it (on standard error here),
// located at the chain's own code, and the line naming the step.
__attribute__((noinline)) void ReportStop(int number, const std::string& step) {
  const uintptr_t here = reinterpret_cast<uintptr_t>(__builtin_return_address(0)) - 1;
  char text[31];
  FormatStopReport(number, LocationOfAddress(here), text);
  std::string line(text, sizeof text);
  line += "\n";
  WriteWholeToStandard(StandardStream::Error, line.data(), line.size());
  Say(step + " stopped");
}

// Opens a file of the chain for the read stage; false after a report, with
// the exit code in *code.
bool OpenChainInput(TextInput& input, const char* name, int* code) {
  const Outcome opened = OpenTextInput(input, ChainReading(), name);
  if (opened.Ok()) return true;
  *code = opened.Kind == OutcomeKind::Break ? ExitBreak : ExitInputOrOutput;
  if (opened.Kind == OutcomeKind::Break) return false;
  if (name[0] == '\0')
    Say("cannot read standard input: " + OutcomeText(opened.Number));
  else
    Say(FileLabel(name) + ": cannot open: " + OutcomeText(opened.Number));
  return false;
}

// n from the first file's element count, as the exact pooling infers it.
bool InferChainVariables(const char* name, int& n) {
  std::vector<ExactNumber> elements;
  InputFault fault;
  std::unique_ptr<SampleInput> counting(new SampleInput);
  if (!OpenReported(*counting, name)) return false;
  const bool read = ReadElements(*counting, -1, LayoutElementCount(ChainVariables), elements, fault);
  CloseSampleInput(*counting);
  if (!read) {
    ReportInputFault(name, -1, ChainVariables, fault);
    return false;
  }
  return VariablesFromCount(name, elements.size(), ChainVariables, n);
}

std::string Quoted(const char* name) { return name[0] == '\0' ? std::string("\"\"") : std::string(name); }

// The steps, each one BimixD run; gives the exit code of the first that
// does not end as a run that writes its total, or -1 when all did.
int RunSteps(ChainRecords& records, const std::vector<const char*>& files, int n) {
  for (size_t step = 1; step < files.size(); ++step) {
    const char* second = files[step];
    const std::string count = std::to_string(n);
    std::string stepText;
    int code = 0;
    if (step == 1) {
      stepText = "step 1 (BimixD " + count + " " + Quoted(files[0]) + " " + Quoted(second) + " t)";
      if (!OpenChainInput(records.FirstInput, files[0], &code)) return code;
    } else {
      stepText = "step " + std::to_string(step) + " (BimixD " + count + " t " + Quoted(second) + " t y)";
      OpenTextMemory(records.FirstInput, ChainReading(), records.Total, records.TotalLength);
    }
    if (!OpenChainInput(records.SecondInput, second, &code)) return code;
    const Outcome read =
        ReadSamples(n, records.FirstInput, records.SecondInput, records.FirstSample, records.SecondSample);
    if (read.Kind == OutcomeKind::NotEnough) {
      const char* name = read.Source == 0 ? (step == 1 ? files[0] : nullptr) : second;
      Say(stepText + ": not enough elements in " + (name == nullptr ? std::string("the total") : FileLabel(name)) +
          " (is the number of variables right?)");
      return ExitInputOrOutput;
    }
    if (read.Kind == OutcomeKind::Break) return ExitBreak;
    if (read.Kind == OutcomeKind::Stop) {
      ReportStop(read.Number, stepText);
      return read.Number;
    }
    for (TextInput* input : {&records.FirstInput, &records.SecondInput}) {
      const Outcome closed = CloseTextInput(*input);
      if (!closed.Ok()) {
        ReportStop(closed.Number, stepText);
        return closed.Number;
      }
    }
    const int stop = PoolSamplesMasked(records.FirstSample, records.SecondSample, n, records.Totals);
    if (stop != 0) {
      ReportStop(stop, stepText);
      return stop;
    }
    records.TotalLength = FormatTotals(n, records.Totals, records.Total);
  }
  return -1;
}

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

  std::unique_ptr<ChainRecords> records(new ChainRecords{});
  const CallerFloat masked = EnterCallerFloat();
  const int code = RunSteps(*records, files, n);
  LeaveCallerFloat(masked);
  if (code >= 0) return code;
  return WritePoolOutput(options.Output, records->Total, records->TotalLength) ? ExitSuccess : ExitInputOrOutput;
}
