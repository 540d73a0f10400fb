// The output text file of a run, written front to back through a block
// buffer.  The file itself comes from the platform (platform/files.h), which
// decides how it is written: to a temporary file put in place at the end
// (the commit point is then the replacement), or directly (the commit point
// is the first byte written, and an earlier file is cut to length zero only
// then).  The empty name is standard output, written directly.
//
// A failure or a break before the commit point leaves the earlier file as it
// was and no temporary file; after it, a break is acted on at the next
// console operation (or at once where it broke off a write that waited for
// a pipe or a device), and a failure leaves what the platform says.  A
// temporary file that the output left behind (the complete totals beside a
// part-written file, or one that could not be removed) is named in a line on
// standard error before the run goes on or stops.  Failures
// stop the run: 101 when the storage takes fewer bytes than it was handed (a
// full disk), else the system's error number.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/files.h"

constexpr size_t OutputBlockSize = 4096;

struct TextOutput {
  OpenedOutput Output;
  const char* Name;  // as the run gave it (it lives as long as the run)
  bool Standard;   // standard output: never closed here
  bool Committed;  // the file itself has been changed
  size_t Used;
  uint8_t Block[OutputBlockSize];
};

// Creates the output file for name (the empty name: standard output).
void CreateTextOutput(TextOutput& file, const char* name);

// Hands bytes to the file (through the block buffer).
void WriteOutputBytes(TextOutput& file, const char* bytes, size_t count);

// Writes what is left, closes the file and puts it in place.
void CloseTextOutput(TextOutput& file);
