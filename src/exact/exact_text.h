// The text of an exact value, rounded once:
//
//   fixed form   "-" when x itself is negative (also when every written
//                digit is 0), the integer part in full, ".", and `decimals`
//                decimals: |x| rounded to them, ties to even
//   scientific   26 characters: a blank or "-", d1, ".", d2 ... d18, "E+",
//                the exponent in four digits: the 18 significant digits of
//                |x| rounded, ties to even
//
// The form is chosen on the rounded value: the fixed form when |x| rounded
// to the decimals is below 10^36, else the scientific one.  So a fixed text
// has at most 36 digits before the point and at most 64 bytes (a sign, 36
// digits, the point, 26 decimals): every text is one token of the reader's
// again.
//
// A value is given as a quotient of integers or as the square root of one:
// every rounding of a root is decided by one integer square root and an
// exact test of the half-way point.
#pragma once

#include <cstddef>

#include "exact/big_integer.h"

// x = +-Numerator / Denominator, or +-sqrt(Numerator / Denominator) when
// Root; Numerator >= 0, Denominator > 0.
struct ExactValue {
  bool Negative;
  bool Root;
  BigInteger Numerator;
  BigInteger Denominator;
};

constexpr int MinDecimals = 1;
constexpr int MaxDecimals = 26;

// The field of a value with `decimals` decimals in bimix-pool's layout: a
// one-digit value of either sign fits it.
constexpr size_t ExactFieldWidth(int decimals) { return size_t(decimals) + 3; }

// |x| x 10^shift rounded to an integer, ties to even.
BigInteger RoundedMagnitude(const ExactValue& x, int shift);

// The text of x with `decimals` decimals (MinDecimals..MaxDecimals) in out,
// which holds MaxExactTextLength bytes; gives its length.
constexpr size_t MaxExactTextLength = 1 + 36 + 1 + MaxDecimals;
size_t FormatExactValue(const ExactValue& x, int decimals, char* out);
