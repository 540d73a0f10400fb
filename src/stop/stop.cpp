// The exit steps, the plain halt and the run-time stop report (see stop.h).
#include "stop/stop.h"

#include <array>
#include <cstring>

#include "platform/process.h"
#include "runtime/int_text.h"
#include "runtime/standard_write.h"

namespace {

constexpr size_t MaxExitSteps = 8;

void WriteReportToStandardOutput(const char* text, size_t length);

// How the program's process ends, one record: set by the program and its
// console at start-up, used at its one end.
struct ProcessEnd {
  std::array<ExitStep, MaxExitSteps> ExitSteps;
  size_t ExitStepCount;
  bool LocationSet;
  int EndingCode;
  StopReporter Reporter;
};
ProcessEnd End{{}, 0, false, -1, WriteReportToStandardOutput};

void WriteReportToStandardOutput(const char* text, size_t length) {
  char line[40];
  memcpy(line, text, length);
  line[length] = '\r';
  line[length + 1] = '\n';
  // A closed or broken standard output only loses the line: the exit code
  // still carries the error number.
  WriteWholeToStandard(StandardStream::Output, line, length + 2);
}

void RunExitSteps() {
  // Each step is taken off the list before it runs, so a step that itself
  // ends the program never runs twice.
  while (End.ExitStepCount > 0) {
    ExitStep step = End.ExitSteps[--End.ExitStepCount];
    step();
  }
}

}  // namespace

CodeLocation LocationOfAddress(uintptr_t address) {
  // Code locations are counted from the start of the program's own image, so
  // they are the same from run to run.
  uintptr_t offset = address - ProgramImageStart();
  return CodeLocation{uint16_t(offset >> 16), uint16_t(offset & 0xFFFF)};
}

void AddExitStep(ExitStep step) {
  if (End.ExitStepCount < MaxExitSteps) End.ExitSteps[End.ExitStepCount++] = step;
}

void SetStopReporter(StopReporter reporter) { End.Reporter = reporter; }

bool ErrorLocationSet() { return End.LocationSet; }

int EndingExitCode() { return End.EndingCode; }

void FormatStopReport(int number, CodeLocation where, char out[31]) {
  memcpy(out, "Runtime error 000 at 0000:0000.", 31);
  FormatDecimalFixed(uint32_t(number) % 1000, 3, out + 14);
  FormatHexFixed(where.Segment, 4, out + 21);
  FormatHexFixed(where.Offset, 4, out + 26);
}

void Halt(int exitCode) {
  if (End.EndingCode < 0) End.EndingCode = exitCode;
  RunExitSteps();
  EndProcess(exitCode);
}

void HaltWithoutExitSteps(int exitCode) { EndProcess(exitCode); }

void RunStopAt(int number, CodeLocation where) {
  End.LocationSet = true;
  End.EndingCode = number;
  RunExitSteps();
  char text[31];
  FormatStopReport(number, where, text);
  End.Reporter(text, sizeof text);
  EndProcess(number);
}

__attribute__((noinline)) void RunStop(int number) {
  // The return address lies just past the call; one byte back is inside it.
  uintptr_t caller = reinterpret_cast<uintptr_t>(__builtin_return_address(0)) - 1;
  RunStopAt(number, LocationOfAddress(caller));
}
