// The run driver (see run.h).  A run is one straight pass:
//
//   1  start-up: run-time services, floating-point set-up, console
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
// code 0; failures of the system and arithmetic faults end it with the
// run-time stop report.
#include "driver/run.h"

#include <cstdint>

#include "driver/console_text.h"
#include "driver/dialogue.h"
#include "driver/file_exists.h"
#include "driver/messages.h"
#include "platform/break_event.h"
#include "platform/process.h"
#include "pooling/pool.h"
#include "runtime/break_signal.h"
#include "statsfile/reader.h"
#include "statsfile/writer.h"

namespace {

// The run's state: global, zero at start, alive for the whole run.
SampleStats FirstSample;
SampleStats SecondSample;
TotalStats Totals;
TextInput InputFile1;
TextInput InputFile2;
char TypedNames[3][MaxLineBytes + 1];

[[noreturn]] void NotEnoughElements(const char* name) {
  SayNotEnoughElements(name);
  CloseTextInput(InputFile1);
  CloseTextInput(InputFile2);
  Halt(0);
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
  if (!FileExists(name)) {
    SayInputMissing(ProgramPath(), name);
    Halt(0);
  }
  return name;
}

// Step 5.
const char* ObtainOutputName(const Parameters& parameters, char* typed) {
  const char* name = ObtainName(parameters, 4, OutputPrompt, typed);
  if (FileExists(name)) {
    AskOverwrite(ProgramPath(), name);
    int answer = ObtainOverwriteAnswer(parameters);
    SayLine();
    if (answer == 'n' || answer == 'N') {
      SayProgramStopped();
      Halt(0);
    }
  }
  return name;
}

}  // namespace

void Run(const Deliverable& deliverable, int argc, char** argv) {
  StartRunTime(deliverable);
  deliverable.InitFloat();
  UseConsole(deliverable.Console);
  deliverable.Console->Start();

  const ProgramParameters given = ObtainProgramParameters(argc, argv);
  const Parameters parameters{given.Count, given.Values};
  const int itemCount = ObtainItemCount(parameters, deliverable.MaxItems);
  const char* inputName1 = ObtainInputName(parameters, 2, FirstInputPrompt, TypedNames[0]);
  const char* inputName2 = ObtainInputName(parameters, 3, SecondInputPrompt, TypedNames[1]);
  const char* outputName = ObtainOutputName(parameters, TypedNames[2]);

  OpenTextInput(InputFile1, inputName1);
  OpenTextInput(InputFile2, inputName2);
  ReadSamples(itemCount, SampleSource{&InputFile1, inputName1}, SampleSource{&InputFile2, inputName2},
              FirstSample, SecondSample, NotEnoughElements);
  CloseTextInput(InputFile1);
  CloseTextInput(InputFile2);
  PoolSamples(FirstSample, SecondSample, itemCount, Totals);

  // A break given while the files were read or pooled ends the run here,
  // before the output file is touched.
  if (BreakPending()) ActOnBreak();
  WriteTotals(itemCount, outputName, Totals);
  deliverable.EndSuccessfulRun();
  Halt(0);
}
