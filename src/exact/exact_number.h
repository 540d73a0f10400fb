// The exact value of a number that the reader's syntax scanned: the integer
// of its mantissa digits, with the trailing zeros taken into the exponent,
// times a power of ten.  Nothing is rounded: 0.1 is 1 x 10^-1 and 1E$10 is
// 1 x 10^16.
#pragma once

#include "exact/big_integer.h"
#include "statsfile/number_syntax.h"

// +-Digits x 10^Exponent; zero is Digits 0, Exponent 0, not negative.
struct ExactNumber {
  bool Negative;
  BigInteger Digits;  // without trailing zeros
  int Exponent;
  int Places;  // the place of the last digit as written: 3 for "0.250", -2 for "5E2"
};

void ExactNumberOf(const NumberParts& parts, ExactNumber& number);
