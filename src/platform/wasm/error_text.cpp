// The text of an error number in WebAssembly (see error_text.h).  The
// host's numbers are those of the system under Node (Linux's errno), not
// those of the module's own C library, whose strerror numbers its errors
// otherwise: the common ones are named here as that system names them.
#include "platform/error_text.h"

#include <cstdio>
#include <cstring>

namespace {

struct Named {
  int Number;
  const char* Text;
};

constexpr Named Texts[] = {
    {1, "Operation not permitted"},  {2, "No such file or directory"}, {4, "Interrupted system call"},
    {5, "Input/output error"},       {6, "No such device or address"}, {9, "Bad file descriptor"},
    {11, "Resource temporarily unavailable"}, {12, "Cannot allocate memory"}, {13, "Permission denied"},
    {16, "Device or resource busy"}, {17, "File exists"},               {20, "Not a directory"},
    {21, "Is a directory"},          {22, "Invalid argument"},          {23, "Too many open files in system"},
    {24, "Too many open files"},     {27, "File too large"},            {28, "No space left on device"},
    {30, "Read-only file system"},   {32, "Broken pipe"},               {36, "File name too long"},
    {40, "Too many levels of symbolic links"},
};

}  // namespace

size_t SystemErrorText(int number, char* out, size_t capacity) {
  const char* text = nullptr;
  for (const Named& named : Texts)
    if (named.Number == number) text = named.Text;
  char unknown[48];
  if (text == nullptr) {
    snprintf(unknown, sizeof unknown, "Unknown error %d", number);
    text = unknown;
  }
  size_t length = strlen(text);
  if (length >= capacity) length = capacity - 1;
  memcpy(out, text, length);
  out[length] = '\0';
  return length;
}

// The host's number of a full disk: ENOSPC as the system under Node numbers it.
int SystemDiskFullNumber() { return 28; }
