// Exact numbers and binary64 doubles: the exact value of a finite double as
// an exact number, and the double nearest to an exact number.
#pragma once

#include "exact/exact_number.h"

// The exact value of a finite double: +-m x 2^e is +-(m x 5^-e) x 10^e for
// e < 0, so every double has a finite decimal.  Its places are those of
// that decimal (the value is taken as written to its last digit).
void ExactNumberOfDouble(double value, ExactNumber& number);

// The double nearest to the number, ties to even; +-infinity (HUGE_VAL)
// when it lies beyond the largest double by half a unit or more.
double NearestDouble(const ExactNumber& number);
