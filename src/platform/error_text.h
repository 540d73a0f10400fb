// The system's own text for the number of a failed file operation
// (files.h): strerror_r on POSIX, FormatMessageW on Windows, the host's C
// library in WebAssembly.  The text has no final period or line end.
#pragma once

#include <cstddef>

// Writes the text and a NUL into out (capacity bytes, at least 1), cut to
// fit; gives the length written.
size_t SystemErrorText(int number, char* out, size_t capacity);

// The system's own number for a full disk (ENOSPC; ERROR_DISK_FULL on
// Windows), which the file operations report as DiskFull (files.h).
int SystemDiskFullNumber();
