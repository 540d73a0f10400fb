// The output text file of a run, written front to back through a block buffer.
//
// A file that would be replaced (a regular file, or a name that names nothing
// yet) is written to a new temporary file in the same folder, which is renamed
// over the name only once every write and the close succeeded: a failure
// leaves the earlier file exactly as it was and removes the temporary one.  A
// symbolic link is followed, so the file it points to is replaced, and an
// existing file's permission bits are kept.  Anything else (a device such as
// /dev/null, a FIFO) and standard output (the empty name) are written directly.
//
// Failures stop the run: 101 when the storage takes fewer bytes than it was
// handed (a full disk), else the system's error number.
#pragma once

#include <climits>
#include <cstddef>
#include <cstdint>

constexpr size_t OutputBlockSize = 4096;
constexpr size_t OutputPathCapacity = PATH_MAX + 64;

struct TextOutput {
  int Fd;
  bool Standard;   // standard output: never closed here
  bool Replacing;  // written to TemporaryPath, renamed over TargetPath at the close
  size_t Used;
  char TargetPath[OutputPathCapacity];
  char TemporaryPath[OutputPathCapacity];
  uint8_t Block[OutputBlockSize];
};

// Creates the output file for name (the empty name: standard output).
void CreateTextOutput(TextOutput& file, const char* name);

// Hands bytes to the file (through the block buffer).
void WriteOutputBytes(TextOutput& file, const char* bytes, size_t count);

// Writes what is left, closes the file and, when replacing, puts it in place.
void CloseTextOutput(TextOutput& file);
