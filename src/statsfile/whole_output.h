// A whole text handed to a named output file by the platform's output-file
// rules (platform/files.h): a file that would be replaced stays as it was
// until the new one is complete, and a failure or a stop before the commit
// point leaves it so and no temporary file.  The outcome comes back as a
// value; nothing here reports or ends anything.
#pragma once

#include <cstddef>

#include "platform/files.h"
#include "runtime/outcome.h"

// Which operation failed.
enum class OutputStep { Create, Write };

// Writes count bytes to the file name (not empty) through ops.  The hook,
// asked before the commit point (before each write, and when one waited or
// the open waited, for a FIFO's reader), ends the writing with
// FileInterrupted when it says true (a break), leaving the earlier file.  Gives 0 or the failed operation's outcome, with *failed
// the operation.  state: where the file's state is kept while it is written
// (null: the run's output file).  left, where given, gets the temporary file
// that the output left behind, if any (see LeftoverOf in platform/files.h).
[[nodiscard]] int PutWholeOutput(const FileOperations& ops, const char* name, const char* bytes, size_t count,
                                 const InterruptHook& hook, OutputStep* failed, PendingOutput* state = nullptr,
                                 OutputLeftover* left = nullptr);

// Hands every byte to the file; gives 0 or the failed outcome.  Before the
// commit point the hook is asked before each write; at any point, a write
// that waited (for a pipe or a device) and was interrupted ends with
// FileInterrupted when the hook says true, and is made again otherwise.
[[nodiscard]] int WriteWholeFile(const FileOperations& ops, SystemFile file, const char* bytes, size_t count,
                                 bool committed, const InterruptHook& hook);
