// What the runs of bimix-pool share: the break as the core's hooks ask for
// it, and the result handed to its place.
#pragma once

#include <cstddef>
#include <string>

#include "bimix.h"

// The hooks' question: whether a break (Ctrl-C) came.
int BreakAsked(void* context);

// The exit code of a failure that the core gave: 130 for an interrupt
// (silently), else 1 after its message.
int ReportFailure(const bimix_error& error);

// Writes the result to path ("" for standard output) as the core writes an
// output (bimix_write: a replaced file stays as it was until the new one is
// complete), and names a temporary file that the write left behind; gives
// the exit code.
int WriteResult(const std::string& path, const char* bytes, size_t length);
