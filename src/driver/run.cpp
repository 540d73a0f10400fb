// The run driver (see run.h).  A run is one straight pass:
//
//   1  start-up: run-time services, floating-point set-up and its trap, console
//   2  the count (parameter 1 or typed), checked against 0..MaxItems
//   3  the first input name, which must exist
//   4  the second input name, which must exist
//   5  the output name; an existing file is replaced only if the answer to the
//      overwrite question is not N
//   6  both inputs opened
//   7  both read in lock step (a short file ends the run with its report)
//   8  both closed
//   9  every pair of variables pooled
//  10  the totals written (the output file is created only here)
//  11  the end of a successful run (the deliverable's own)
//
// Each of the run's own stops writes its message block and ends with exit
// code 0; failures of the system end it with the run-time stop report, and so
// do the arithmetic faults, at the faulting operation (the trap installed in
// step 1).  The stages give back outcomes; this file alone turns them into
// the stops (StopOn).
#include "driver/run.h"

#include <cstdint>
#include <type_traits>

#include "driver/console_text.h"
#include "driver/dialogue.h"
#include "driver/file_exists.h"
#include "driver/leftover_line.h"
#include "driver/messages.h"
#include "platform/break_event.h"
#include "platform/process.h"
#include "pooling/float_env.h"
#include "pooling/pool.h"
#include "statsfile/reader.h"
#include "statsfile/text_input.h"
#include "statsfile/writer.h"
#include "stop/break_action.h"
#include "stop/fault_stop.h"

namespace {

// The run's records: global by the programs' conventions (zero at start,
// alive for the whole run, nothing allocated), the small ones first, so
// that they share the pages a run touches.
struct RunRecords {
  bool PathKnown;
  SampleStats FirstSample;
  SampleStats SecondSample;
  TotalStats Totals;
  char TypedNames[3][MaxLineBytes + 1];
  TextInput InputFile1;
  TextInput InputFile2;
  TextOutput OutputFile;
  char ProgramPath[ProgramPathCapacity];
};
RunRecords Records;
// A run that a host encloses ends by a jump past its frames
// (platform/enclosed_run.h), which leaves these records as they are.
static_assert(std::is_trivially_destructible_v<RunRecords>);

// The file operations of a run: the system's own.
const FileOperations& Files() { return SystemFileOperations; }

// The program's own full file name, obtained when a message first shows it.
const char* OwnPath() {
  if (!Records.PathKnown) {
    ObtainProgramPath(Records.ProgramPath, sizeof Records.ProgramPath);
    Records.PathKnown = true;
  }
  return Records.ProgramPath;
}

// What the reads of the inputs are asked between their blocks and while they
// wait: the console's own service, then the break.
bool ReadInterrupted(void*) {
  const ConsoleOps& console = CurrentConsole();
  if (console.ServiceBetweenBlocks != nullptr && console.ServiceBetweenBlocks()) return true;
  return BreakRaised();
}

// What the writes of the output are asked before their commit point: the break.
bool WriteInterrupted(void*) { return BreakRaised(); }

constexpr InterruptHook ReadHook{ReadInterrupted, nullptr};
constexpr InterruptHook WriteHook{WriteInterrupted, nullptr};

// The stop of an outcome that is not done: the break ends the run as a break
// does; a stop gives the run-time stop report with its number.
void StopOn(const Outcome& outcome) {
  if (outcome.Kind == OutcomeKind::Break) ActOnBreak();
  if (outcome.Kind != OutcomeKind::Done) RunStop(outcome.Number);
}

void StartRunTime(const Deliverable& deliverable) {
  StartProcessServices();
  InstallBreakHandler();
  if (deliverable.ShowStopReport != nullptr) SetStopReporter(deliverable.ShowStopReport);
}

// Step 2: the count and its checks.
int ObtainItemCount(const Parameters& parameters, int maxItems) {
  CountConversion count = ObtainCount(parameters);
  if (count.ErrorPos != 0) {
    SayCountNotSpecified(parameters.Values[1], count.ErrorPos);
    Halt(0);
  }
  if (count.Value < 0 || count.Value > maxItems) {
    SayCountTooLarge(maxItems, count.Value);
    Halt(0);
  }
  return count.Value;
}

// Steps 3 and 4.
const char* ObtainInputName(const Parameters& parameters, int index, const char* prompt, char* typed) {
  const char* name = ObtainName(parameters, index, prompt, typed);
  if (!FileExists(Files(), name)) {
    SayInputMissing(OwnPath(), name);
    Halt(0);
  }
  return name;
}

// Step 5.
const char* ObtainOutputName(const Parameters& parameters, char* typed) {
  const char* name = ObtainName(parameters, 4, OutputPrompt, typed);
  if (FileExists(Files(), name)) {
    AskOverwrite(OwnPath(), name);
    int answer = ObtainOverwriteAnswer(parameters);
    SayLine();
    if (answer == 'n' || answer == 'N') {
      SayProgramStopped();
      Halt(0);
    }
  }
  return name;
}

// Steps 7 and 8.  A file that ran out of elements ends the run with its
// report, both inputs closed; a stop of the reading ends it with its number.
void ReadAndCloseInputs(int itemCount, const char* inputName1, const char* inputName2) {
  const Outcome read =
      ReadSamples(itemCount, Records.InputFile1, Records.InputFile2, Records.FirstSample, Records.SecondSample);
  if (read.Kind == OutcomeKind::NotEnough) {
    SayNotEnoughElements(read.Source == 0 ? inputName1 : inputName2);
    StopOn(CloseTextInput(Records.InputFile1));
    StopOn(CloseTextInput(Records.InputFile2));
    Halt(0);
  }
  StopOn(read);
  StopOn(CloseTextInput(Records.InputFile1));
  StopOn(CloseTextInput(Records.InputFile2));
}

}  // namespace

void Run(const Deliverable& deliverable, int argc, char** argv) {
  StartRunTime(deliverable);
  InitFloatEnvironment();
  StopOnFloatFaults(deliverable.FaultReport);
  UseConsole(deliverable.Console);
  deliverable.Console->Start();

  const ProgramParameters given = ObtainProgramParameters(argc, argv);
  const Parameters parameters{given.Count, given.Values};
  const int itemCount = ObtainItemCount(parameters, deliverable.MaxItems);
  const char* inputName1 = ObtainInputName(parameters, 2, FirstInputPrompt, Records.TypedNames[0]);
  const char* inputName2 = ObtainInputName(parameters, 3, SecondInputPrompt, Records.TypedNames[1]);
  const char* outputName = ObtainOutputName(parameters, Records.TypedNames[2]);

  const InputSettings reading{&Files(), ReadHook, ProgramInputBlock};
  StopOn(OpenTextInput(Records.InputFile1, reading, inputName1));
  StopOn(OpenTextInput(Records.InputFile2, reading, inputName2));
  ReadAndCloseInputs(itemCount, inputName1, inputName2);
  StopOn(PoolSamples(Records.FirstSample, Records.SecondSample, itemCount, Records.Totals));

  // A break given while the files were read or pooled ends the run here,
  // before the output file is touched.
  ActOnPendingBreak();
  const Outcome written = WriteTotals(Records.OutputFile, Files(), WriteHook, itemCount, outputName, Records.Totals);
  TellOutputLeftover(Records.OutputFile, outputName);
  StopOn(written);
  deliverable.EndSuccessfulRun();
  Halt(0);
}
