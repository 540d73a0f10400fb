// The result of bimix-pool handed to its place: standard output, or a file
// written by the platform's output-file rules (platform/files.h) with the
// same guarantees as BimixD's output, without a question: a replaced file
// stays as it was until the new one is complete, and a failure or a break
// before that point leaves it so and no temporary file.
#pragma once

#include <cstddef>

#include "platform/files.h"

// Writes bytes to name ("" for standard output) through files; false after
// a failure, which has been reported.  A break before the commit point ends
// the run with ExitBreak, leaving the earlier file.
bool WritePoolOutput(const char* name, const char* bytes, size_t count,
                     const FileOperations& files = SystemFileOperations);
