// The number format of the total statistics file: a value as text with ten
// decimals, from an 18-digit decimal expansion made in extended arithmetic.
//
//   sign    "-" when the value itself is negative (so -4e-11 is -0.0000000000)
//   digits  |x| = d1.d2...d18 * 10^E: E estimated as floor(b * 19728 / 65536)
//           from the binary exponent b, |x| * 10^(17 - E) rounded to an
//           integer (ties to even), divided by ten once more if it reached
//           10^18
//   E >= 36 " d1.d2...d18E+EEEE" or "-d1...": 26 characters, no rounding
//   else    rounded half away from zero at ten decimals, judged on the 18
//           digits, then the fixed text: integer digits, ".", ten decimals,
//           with every place beyond the 18 digits written as 0
#pragma once

#include <cstddef>

#include "pooling/extended.h"

// The longest text: a sign, 36 digits before the point, the point, ten decimals.
constexpr size_t MaxValueTextLength = 48;

// Writes the text of value (a widened Real6, or the exact 1 of the diagonal)
// to out, which holds MaxValueTextLength bytes; returns its length.
size_t FormatValue(Extended value, char* out);
