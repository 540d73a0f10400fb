// One observation of raw data as an exact value: a number text's value (the
// files' number syntax, taken exactly) or a finite double's exact binary
// value, both in one form that the summaries' sums take:
//
//   x = +-M x 10^-Decimal x 2^-Binary
//
// with M a whole number (a text has Binary 0 and M its digits; a double has
// Decimal 0 and M its odd significand).  M may end in zeros (12.50 may be
// 1250 with Decimal 2): the value is the same, and the scales of the sums
// are taken from the value (summary_sums.h).  Decimal and Binary may be
// negative (1E5 is M 1, Decimal -5); zero is M 0 with both 0.
#pragma once

#include <cstdint>

#include "exact/exact_number.h"

struct Observation {
  bool Negative;
  uint64_t Small;           // M when Big is null
  const BigInteger* Big;    // M when it does not fit 64 bits (owned elsewhere)
  int Decimal;
  int Binary;
};

// The observation of an exact number (which must outlive it).
Observation ObservationOf(const ExactNumber& number);

// The observation of a finite double.
Observation ObservationOfDouble(double value);

// An observation of a plain decimal text: +-digits x 10^-places.
Observation ObservationOfDecimal(bool negative, uint64_t digits, int places);

inline bool IsZero(const Observation& x) { return x.Big == nullptr && x.Small == 0; }
