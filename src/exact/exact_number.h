// The exact value of a number that the reader's syntax scanned: the integer
// of its mantissa digits, with the trailing zeros taken into the exponent,
// times a power of ten.  Nothing is rounded: 0.1 is 1 x 10^-1 and 1E$10 is
// 1 x 10^16.
#pragma once

#include <cstdint>

#include "exact/big_integer.h"
#include "statsfile/number_syntax.h"

// +-D x 10^Exponent, D the digits without trailing zeros; zero is D 0,
// Exponent 0, not negative.  A number of at most 18 significant digits is
// held as a machine integer (for the fixed-width pooling, fast_pool.h), any
// other one in Digits.
struct ExactNumber {
  bool Negative;
  bool Small;           // D fits SmallDigits
  int64_t SmallDigits;  // +-D when Small
  BigInteger Digits;    // D when not Small
  int Exponent;
  int Places;  // the place of the last digit as written: 3 for "0.250", -2 for "5E2"
};

void ExactNumberOf(const NumberParts& parts, ExactNumber& number);

// +-D and D as big integers; whether the number is zero.
BigInteger SignedDigits(const ExactNumber& number);
BigInteger MagnitudeDigits(const ExactNumber& number);
inline bool IsZero(const ExactNumber& number) { return number.Small && number.SmallDigits == 0; }
