// Fixed-width signed sums for the summaries' fast path, in two's complement
// over 64-bit limbs, the lowest first:
//
//   Sum192  sums of signed 128-bit terms: 2^63 terms below 2^126 in
//           magnitude stay below 2^189, so it never overflows within the
//           rows it is used for (summary.h)
//   Sum320  sums of signed products of two 128-bit values below 2^127:
//           2^63 such products stay below 2^317
//
// and their exact values as big integers.
#pragma once

#include <cstdint>

#include "exact/big_integer.h"

using Int128 = __int128;
using Uint128 = unsigned __int128;

struct Sum192 {
  uint64_t Limb[3];
};

struct Sum320 {
  uint64_t Limb[5];
};

inline void AddTerm(Sum192& sum, Int128 term) {
  const Uint128 low = (Uint128(sum.Limb[1]) << 64 | sum.Limb[0]);
  const Uint128 next = low + Uint128(term);
  sum.Limb[0] = uint64_t(next);
  sum.Limb[1] = uint64_t(next >> 64);
  // The term's sign extended into the top limb, and the carry out of the low ones.
  sum.Limb[2] += uint64_t(term >> 127) + uint64_t(next < low);
}

// sum += x * y for |x|, |y| < 2^127.
inline void AddProduct(Sum320& sum, Int128 x, Int128 y) {
  const bool negative = (x < 0) != (y < 0);
  const Uint128 a = x < 0 ? -Uint128(x) : Uint128(x), b = y < 0 ? -Uint128(y) : Uint128(y);
  const uint64_t a0 = uint64_t(a), a1 = uint64_t(a >> 64), b0 = uint64_t(b), b1 = uint64_t(b >> 64);
  const Uint128 p00 = Uint128(a0) * b0, p01 = Uint128(a0) * b1, p10 = Uint128(a1) * b0, p11 = Uint128(a1) * b1;
  const Uint128 middle = (p00 >> 64) + uint64_t(p01) + uint64_t(p10);
  const Uint128 upper = (p01 >> 64) + (p10 >> 64) + uint64_t(p11) + (middle >> 64);
  const uint64_t product[4] = {uint64_t(p00), uint64_t(middle), uint64_t(upper), uint64_t((p11 >> 64) + (upper >> 64))};
  if (!negative) {
    Uint128 carry = 0;
    for (int k = 0; k < 4; ++k) {
      const Uint128 limb = Uint128(sum.Limb[k]) + product[k] + carry;
      sum.Limb[k] = uint64_t(limb);
      carry = limb >> 64;
    }
    sum.Limb[4] += uint64_t(carry);
  } else {
    uint64_t borrow = 0;
    for (int k = 0; k < 4; ++k) {
      const uint64_t limb = sum.Limb[k];
      const uint64_t taken = limb - product[k] - borrow;
      borrow = (limb < product[k] || (limb == product[k] && borrow != 0)) ? 1 : 0;
      sum.Limb[k] = taken;
    }
    sum.Limb[4] -= borrow;
  }
}

// The exact values.
BigInteger ValueOf(const Sum192& sum);
BigInteger ValueOf(const Sum320& sum);
BigInteger ValueOf(Int128 value);
