// Writing a whole line to a standard stream at the end of a run, when there
// is nowhere else to report a failure of that write.
#pragma once

#include <cstddef>

#include "platform/files.h"

// Writes length bytes of text to the standard stream with the system's own
// calls (never the table in force, so that a test table of file operations
// never reaches it).  A short write goes on where it stopped, and a break
// during the write does not end it; a stream that fails or takes nothing
// loses the rest, since the caller is ending and its exit code carries the
// outcome.
void WriteWholeToStandard(StandardStream stream, const char* text, size_t length);
