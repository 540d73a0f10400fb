// The text of an error number in WebAssembly (see error_text.h): the host's
// numbers are the C library's, whose strerror names them.
#include "platform/error_text.h"

#include <cerrno>
#include <cstring>

size_t SystemErrorText(int number, char* out, size_t capacity) {
  const char* text = strerror(number);
  size_t length = strlen(text);
  while (length > 0 && (text[length - 1] == '.' || text[length - 1] == '\n')) --length;
  if (length >= capacity) length = capacity - 1;
  memcpy(out, text, length);
  out[length] = '\0';
  return length;
}

int SystemDiskFullNumber() { return ENOSPC; }
