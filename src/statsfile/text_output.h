// The output text file of a run, written front to back through a block
// buffer.  The file itself comes from the platform (platform/files.h), which
// decides how it is written: to a temporary file put in place at the end
// (the commit point is then the replacement), or directly (the commit point
// is the first byte written, and an earlier file is cut to length zero only
// then).  The empty name is standard output, written directly.
//
// Every operation gives back its outcome.  A failure, or a break (the hook
// asked before each block up to the commit point, and whenever a write that
// waited for a pipe or a device was interrupted), before the commit point
// leaves the earlier file as it was and no temporary file; after it, a break
// is acted on by the caller at its next console operation (or at once where
// it broke off a write that waited), and a failure leaves what the platform
// says.  A failure is 101 (DiskFull) when the storage takes fewer bytes than
// it was handed (a full disk), else the system's error number.  After a
// failed operation the file is done with: nothing more may be handed to it.
// A temporary file that the output left behind (the complete new content
// beside a part-written file, or one that could not be removed) is the
// caller's to name to the user (TextOutputLeftover).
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
  bool Opened;     // a named file that the platform created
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

// The temporary file that the output left behind (LeftoverOf), once a named
// file was created and then written or closed; none for standard output.
OutputLeftover TextOutputLeftover(const TextOutput& file);
