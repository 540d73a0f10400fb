// Integers as text: decimal for the messages and the sample size, fixed-width
// upper-case hexadecimal for the run-time stop report, and the value of a
// hexadecimal digit for the readers.  No allocation, no locale: the digits are
// written into the caller's buffer.
#pragma once

#include <cstddef>
#include <cstdint>

// Writes the decimal digits of value (with "-" when negative) to out, which
// must hold 21 bytes; returns the number of bytes written.  No terminating NUL.
size_t FormatDecimal(int64_t value, char* out);

// Writes exactly width digits of value in upper-case hexadecimal (leading
// zeros kept, higher digits dropped) to out.
void FormatHexFixed(uint32_t value, int width, char* out);

// Writes exactly width decimal digits of value (leading zeros kept).
void FormatDecimalFixed(uint32_t value, int width, char* out);

// The value of the hexadecimal digit c (0-9, A-F, a-f), or -1 for any other byte.
inline int HexDigitValue(uint8_t c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}
