// The process: its start, its parameters, its own file, its end.
#pragma once

#include <cstddef>
#include <cstdint>

// The services of the system that must be in place before anything else:
// the standard streams secured (files.h), writes to a closed pipe or beyond a
// size limit made failed writes rather than deaths, the byte-exact standard
// streams, and the clean-ups for every way the process can be ended from
// outside (a terminating signal; the console's close, log-off and shutdown).
void StartProcessServices();

// The parameters of the program, as the system splits its command line: on
// POSIX the shell's split as main received it, on Windows the system's own
// split of the command line, each converted to UTF-8.
struct ProgramParameters {
  int Count;  // without the program's name
  char** Values;  // Values[1..Count]
};
ProgramParameters ObtainProgramParameters(int argc, char** argv);

// The most bytes the full file name of a program takes, with its closing NUL,
// on any system here (the longest Windows path, 32767 units, in UTF-8).
constexpr size_t ProgramPathCapacity = 3 * 32768 + 1;

// Puts the full file name of the running program, as the system reports it,
// in out (which holds capacity bytes) with a closing NUL: the empty text when
// it reports none, and a name cut at capacity - 1 bytes.  Gives its length.
size_t ObtainProgramPath(char* out, size_t capacity);

// The processors the process may run on (its affinity where the system has
// one), at least 1; 1 where the room runs no threads of its own.
int ProcessorCount();

// The start of the program's own image: code locations in stop reports are
// counted from it, so they are the same from run to run.
uintptr_t ProgramImageStart();

// Ends the process with exitCode at once (no clean-up of the C run-time).
[[noreturn]] void EndProcess(int exitCode);
