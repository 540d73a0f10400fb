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
// asked before the commit point and when a write waited, ends the writing
// with FileInterrupted when it says true (a break), leaving the earlier
// file.  Gives 0 or the failed operation's outcome, with *failed the
// operation.  state: where the file's state is kept while it is written
// (null: the run's output file).
[[nodiscard]] int PutWholeOutput(const FileOperations& ops, const char* name, const char* bytes, size_t count,
                                 const InterruptHook& hook, OutputStep* failed, PendingOutput* state = nullptr);

// Hands every byte to the file; gives 0 or the failed outcome.  A write that
// a signal interrupted goes on after the commit point; before it, the hook
// decides.
[[nodiscard]] int WriteWholeFile(const FileOperations& ops, SystemFile file, const char* bytes, size_t count,
                                 bool committed, const InterruptHook& hook);
