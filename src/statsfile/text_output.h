// The output text file of a run, written front to back through a block
// buffer.  The file itself comes from the platform (platform/files.h), which
// decides how it is written: to a temporary file put in place at the end
// (the commit point is then the replacement), or directly (the commit point
// is the first byte written, and an earlier file is cut to length zero only
// then).  The empty name is standard output, written directly.
//
// Every operation gives back its outcome.  A failure, or a break (the hook
// asked before each block and when a write waited, up to the commit point),
// before the commit point leaves the earlier file as it was and no temporary
// file; after it, a write that a signal interrupted is taken up again, and a
// failure leaves what the platform says.  A failure is 101 (DiskFull) when
// the storage takes fewer bytes than it was handed (a full disk), else the
// system's error number.  After a failed operation the file is done with:
// nothing more may be handed to it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/files.h"
#include "runtime/outcome.h"

constexpr size_t OutputBlockSize = 4096;

struct TextOutput {
  const FileOperations* Ops;
  InterruptHook Hook;
  OpenedOutput Output;
  bool Standard;   // standard output: never closed here
  bool Committed;  // the file itself has been changed
  size_t Used;
  uint8_t Block[OutputBlockSize];
};

// Creates the output file for name (the empty name: standard output).
Outcome CreateTextOutput(TextOutput& file, const FileOperations& ops, const InterruptHook& hook, const char* name);

// Hands bytes to the file (through the block buffer).
Outcome WriteOutputBytes(TextOutput& file, const char* bytes, size_t count);

// Writes what is left, closes the file and puts it in place.
Outcome CloseTextOutput(TextOutput& file);
