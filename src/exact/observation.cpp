// Observations from exact numbers and doubles (see observation.h).
#include "exact/observation.h"

#include <cstring>

Observation ObservationOf(const ExactNumber& number) {
  if (number.Small) {
    const int64_t d = number.SmallDigits;
    // |d| < 10^18: its negation cannot overflow.
    return Observation{d < 0, uint64_t(d < 0 ? -d : d), nullptr, d == 0 ? 0 : -number.Exponent, 0};
  }
  return Observation{number.Negative, 0, &number.Digits, -number.Exponent, 0};
}

Observation ObservationOfDouble(double value) {
  uint64_t bits;
  memcpy(&bits, &value, sizeof bits);
  const bool negative = (bits >> 63) != 0;
  const int biased = int((bits >> 52) & 0x7FF);
  uint64_t m = bits & ((uint64_t(1) << 52) - 1);
  int e = -1074;  // the exponent of the subnormals' last place
  if (biased != 0) {
    m |= uint64_t(1) << 52;
    e = biased - 1075;
  }
  if (m == 0) return Observation{false, 0, nullptr, 0, 0};
  const int zeros = __builtin_ctzll(m);
  return Observation{negative, m >> zeros, nullptr, 0, -(e + zeros)};
}

Observation ObservationOfDecimal(bool negative, uint64_t digits, int places) {
  if (digits == 0) return Observation{false, 0, nullptr, 0, 0};
  return Observation{negative, digits, nullptr, places, 0};
}
