// The one way a run of the programs ends: the exit steps, the plain halt and
// the run-time stop report.  This floor belongs to the programs' own process
// (BimixD, bimix, bimix-pool): the stages below it give back outcomes and
// never end anything, and no library links it.  The console registers its
// own clean-up as an exit step, and a program may replace how the report is
// shown.
#pragma once

#include <cstddef>
#include <cstdint>

// A place in the running program, shown as SSSS:OOOO in the stop report: the
// code address relative to the program's load address, split into its upper
// and lower 16 bits.
struct CodeLocation {
  uint16_t Segment;
  uint16_t Offset;
};

// The location of a code address of this program.
CodeLocation LocationOfAddress(uintptr_t address);

// An exit step runs once, newest first, at every end of the program, before
// any stop report is shown.  At most a handful are ever registered.
using ExitStep = void (*)();
void AddExitStep(ExitStep step);

// Shows the text "Runtime error NNN at SSSS:OOOO." (31 characters, given
// without a line end).  The default writes it with CR LF to standard output.
using StopReporter = void (*)(const char* text, size_t length);
void SetStopReporter(StopReporter reporter);

// Ends the program with exitCode after the exit steps; no report.
[[noreturn]] void Halt(int exitCode);

// The one end that skips the exit steps: for a program whose means of showing
// anything are gone (the window's display failed or was lost), where a step
// that uses them could only fail again.  Nothing above the platform ends
// the process in any other way.
[[noreturn]] void HaltWithoutExitSteps(int exitCode);

// The run-time stop report for error number at a given place: the exit steps,
// then the report, then the end with the error number as exit code.
[[noreturn]] void RunStopAt(int number, CodeLocation where);

// The same, located at the call of RunStop.
[[noreturn]] void RunStop(int number);

// The exit code with which the program is ending (a halt's code or a stop's
// number, set before the exit steps run), or -1 while it is not ending.
int EndingExitCode();

// True once a run-time stop has set its error location (the exit steps use it
// to tell a stop from a plain halt).
bool ErrorLocationSet();

// The 31 characters of the report text for number and where.
void FormatStopReport(int number, CodeLocation where, char out[31]);
