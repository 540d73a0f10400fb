// Integers as text (see int_text.h).
#include "runtime/int_text.h"

size_t FormatDecimal(int64_t value, char* out) {
  char digits[20];
  int count = 0;
  // Work on the magnitude as unsigned so that the most negative value is fine.
  uint64_t magnitude = value < 0 ? uint64_t(0) - uint64_t(value) : uint64_t(value);
  do {
    digits[count++] = char('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  size_t length = 0;
  if (value < 0) out[length++] = '-';
  while (count > 0) out[length++] = digits[--count];
  return length;
}

void FormatHexFixed(uint32_t value, int width, char* out) {
  for (int i = width - 1; i >= 0; --i) {
    out[i] = "0123456789ABCDEF"[value & 0xF];
    value >>= 4;
  }
}

void FormatDecimalFixed(uint32_t value, int width, char* out) {
  for (int i = width - 1; i >= 0; --i) {
    out[i] = char('0' + value % 10);
    value /= 10;
  }
}
