// What a plain create of the output's name (CreateFileW with CREATE_ALWAYS
// and FILE_ATTRIBUTE_NORMAL, which cuts an existing file) refuses of an
// existing file by its attributes alone: a read-only file, and a hidden or
// system one (a create that does not ask for those attributes may not
// replace such a file), each with ERROR_ACCESS_DENIED.  The output is opened
// without cutting, so this is decided here, as the system would.
#pragma once

#include <windows.h>

inline bool PlainCreateRefuses(DWORD attributes) {
  return (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) != 0;
}
