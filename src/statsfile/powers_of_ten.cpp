// ScaleByPowerOfTen (see powers_of_ten.h).
#include "statsfile/powers_of_ten.h"

// Splits off 10^4096 first, so that the factor for exponents up to 4998 stays within the extended
// range.
Extended ScaleByPowerOfTen(Extended value, int p) {
  if (p > 4096) {
    value = value * BigPowersOfTen[9];
    p -= 4096;
  } else if (p < -4096) {
    value = value / BigPowersOfTen[9];
    p += 4096;
  }
  const int magnitude = p < 0 ? -p : p;
  Extended factor = SmallPowersOfTen[magnitude % 8];
  int selected = magnitude / 8;
  // Magnitude 21 starts from 10^5 and takes 10^16 at k = 1.
  for (int k = 0; selected != 0; ++k, selected >>= 1) {
    if (selected & 1) factor = factor * BigPowersOfTen[k];
  }
  if (p > 0) return value * factor;
  if (p < 0) return value / factor;
  return value;
}
