// The conversion of the count text to a 32-bit signed integer.
//
//   leading blanks (0x20) are skipped; an optional "+" or "-"; then
//   "$" and hexadecimal digits: each digit shifts the value left by four bits,
//       and a digit that would shift a set bit out fails there; "-" negates
//       the 32-bit result without a range test ("$FFFFFFFF" is -1);
//   or decimal digits: a value of 268435456 or more before a digit fails at
//       that digit; after the last one the signed result must lie within
//       -2147483648..2147483647, else it fails just past the last digit;
//   anything after the digits fails at that character; an empty text, a sign
//   alone or a "$" alone fail just past what was read.
#pragma once

#include <cstddef>
#include <cstdint>

struct CountConversion {
  int32_t Value;  // 0 on failure
  int ErrorPos;   // 0 on success, else the 1-based position where it stopped
};

CountConversion ParseCount(const char* text, size_t length);
