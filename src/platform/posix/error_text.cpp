// The system's text of an error number on POSIX (see error_text.h):
// strerror_r, whichever of its two forms the C library declares.
#include "platform/error_text.h"

#include <cerrno>
#include <cstring>

namespace {

// The XSI form fills the buffer and gives 0; the GNU form gives the text.
[[maybe_unused]] const char* TextOf(int outcome, const char* buffer) { return outcome == 0 ? buffer : ""; }
[[maybe_unused]] const char* TextOf(const char* text, const char*) { return text; }

}  // namespace

size_t SystemErrorText(int number, char* out, size_t capacity) {
  char buffer[256] = "";
  const char* text = TextOf(strerror_r(number, buffer, sizeof buffer), buffer);
  size_t length = strlen(text);
  while (length > 0 && (text[length - 1] == '.' || text[length - 1] == '\n' || text[length - 1] == ' ')) --length;
  if (length >= capacity) length = capacity - 1;
  memcpy(out, text, length);
  out[length] = '\0';
  return length;
}

int SystemDiskFullNumber() { return ENOSPC; }
