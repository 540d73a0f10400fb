// A whole text handed to a named output file by the platform's output-file
// rules (platform/files.h): a file that would be replaced stays as it was
// until the new one is complete, and a failure or a stop before the commit
// point leaves it so and no temporary file.  The outcome comes back as a
// value; nothing here reports or ends anything.
#pragma once

#include <cstddef>

#include "platform/files.h"

// Which operation failed.
enum class OutputStep { Create, Write };

// Whether the writer's caller asks it to stop (a break, an interrupt).
struct StopQuery {
  bool (*Asked)(void* context);
  void* Context;
  bool operator()() const { return Asked(Context); }
};

// Writes count bytes to the file name (not empty).  stopRequested, asked
// before the commit point (before each write, and when one was
// interrupted), ends the writing with FileInterrupted when it says true,
// leaving the earlier file.  Gives 0 or the failed
// operation's outcome, with *failed the operation.  state: where the file's
// state is kept while it is written (null: the run's output file).  left,
// where given, gets the temporary file that the output left behind, if any
// (see LeftoverOf in platform/files.h).
int PutWholeOutput(const char* name, const char* bytes, size_t count, StopQuery stopRequested, OutputStep* failed,
                   PendingOutput* state = nullptr, OutputLeftover* left = nullptr);

// Hands every byte to the file; gives 0 or the failed outcome.  Before the
// commit point a stop requested ends the writing; after it, only where it
// interrupted a write that waited for a pipe or a device (FileInterrupted).
int WriteWholeFile(SystemFile file, const char* bytes, size_t count, bool committed, StopQuery stopRequested);
