// The system's text of an error number on Windows (see error_text.h): the
// numbers are the system's codes (error_numbers.h), whose message
// FormatMessageW gives in the user's language, made UTF-8.
#include "platform/error_text.h"

#include <windows.h>

#include <cstring>

#include "platform/win32/wide_text.h"

size_t SystemErrorText(int number, char* out, size_t capacity) {
  wchar_t text[512];
  DWORD units = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, DWORD(number), 0,
                               text, sizeof text / sizeof text[0], nullptr);
  while (units > 0 && (text[units - 1] == L'.' || text[units - 1] == L'\r' || text[units - 1] == L'\n' ||
                       text[units - 1] == L' '))
    --units;
  if (units == 0) {
    const char unknown[] = "unknown error";
    const size_t length = sizeof unknown - 1 < capacity - 1 ? sizeof unknown - 1 : capacity - 1;
    memcpy(out, unknown, length);
    out[length] = '\0';
    return length;
  }
  return NarrowText(text, units, out, capacity);
}

int SystemDiskFullNumber() { return ERROR_DISK_FULL; }
