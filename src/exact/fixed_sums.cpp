// The exact values of the fixed-width sums (see fixed_sums.h).
#include "exact/fixed_sums.h"

namespace {

// The two's complement integer of `count` limbs, the lowest first.
BigInteger ValueOfLimbs(const uint64_t* limbs, int count) {
  const bool negative = (limbs[count - 1] >> 63) != 0;
  BigInteger value = 0;
  for (int k = count - 1; k >= 0; --k) {
    value <<= 64;
    value += negative ? ~limbs[k] : limbs[k];
  }
  // For a negative one: the limbs complemented hold -value - 1.
  return negative ? BigInteger(-value - 1) : value;
}

}  // namespace

BigInteger ValueOf(const Sum192& sum) {
  const uint64_t limbs[3] = {uint64_t(Uint128(sum.Low)), uint64_t(Uint128(sum.Low) >> 64), uint64_t(sum.High)};
  // The limbs read Low as unsigned: a negative Low is 2^128 less.
  BigInteger value = ValueOfLimbs(limbs, 3);
  if (sum.Low < 0) value -= BigInteger(1) << 128;
  return value;
}

BigInteger ValueOf(const Sum320& sum) { return ValueOfLimbs(sum.Limb, 5); }

BigInteger ValueOf(Int128 value) {
  const uint64_t limbs[2] = {uint64_t(Uint128(value)), uint64_t(Uint128(value) >> 64)};
  return ValueOfLimbs(limbs, 2);
}
