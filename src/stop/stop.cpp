// The exit steps, the plain halt and the run-time stop report (see stop.h).
#include "stop/stop.h"

#include <array>
#include <cstring>

#include "platform/process.h"
#include "runtime/int_text.h"
#include "runtime/standard_write.h"

namespace {

constexpr size_t MaxExitSteps = 8;
std::array<ExitStep, MaxExitSteps> ExitSteps{};
size_t ExitStepCount = 0;
bool LocationSet = false;
int EndingCode = -1;

void WriteReportToStandardOutput(const char* text, size_t length) {
  char line[40];
  memcpy(line, text, length);
  line[length] = '\r';
  line[length + 1] = '\n';
  // A closed or broken standard output only loses the line: the exit code
  // still carries the error number.
  WriteWholeToStandard(StandardStream::Output, line, length + 2);
}

StopReporter Reporter = WriteReportToStandardOutput;

void RunExitSteps() {
  // Each step is taken off the list before it runs, so a step that itself
  // ends the program never runs twice.
  while (ExitStepCount > 0) {
    ExitStep step = ExitSteps[--ExitStepCount];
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
  if (ExitStepCount < MaxExitSteps) ExitSteps[ExitStepCount++] = step;
}

void SetStopReporter(StopReporter reporter) { Reporter = reporter; }

bool ErrorLocationSet() { return LocationSet; }

int EndingExitCode() { return EndingCode; }

void FormatStopReport(int number, CodeLocation where, char out[31]) {
  memcpy(out, "Runtime error 000 at 0000:0000.", 31);
  FormatDecimalFixed(uint32_t(number) % 1000, 3, out + 14);
  FormatHexFixed(where.Segment, 4, out + 21);
  FormatHexFixed(where.Offset, 4, out + 26);
}

void Halt(int exitCode) {
  if (EndingCode < 0) EndingCode = exitCode;
  RunExitSteps();
  EndProcess(exitCode);
}

void HaltWithoutExitSteps(int exitCode) { EndProcess(exitCode); }

void RunStopAt(int number, CodeLocation where) {
  LocationSet = true;
  EndingCode = number;
  RunExitSteps();
  char text[31];
  FormatStopReport(number, where, text);
  Reporter(text, sizeof text);
  EndProcess(number);
}

__attribute__((noinline)) void RunStop(int number) {
  // The return address lies just past the call; one byte back is inside it.
  uintptr_t caller = reinterpret_cast<uintptr_t>(__builtin_return_address(0)) - 1;
  RunStopAt(number, LocationOfAddress(caller));
}
