// Fixed-width signed sums for the summaries' fast path, in two's complement
// over 64-bit limbs, the lowest first:
//
//   Sum192  sums of signed 128-bit terms, a signed 128-bit part and a
//           64-bit count of its overflows: 2^62 terms below 2^127 in
//           magnitude stay within it, which the rows it is used for
//           (summary.h) keep to
//   Sum320  sums of signed products of two 128-bit values below 2^127:
//           2^63 such products stay below 2^317
//
// and their exact values as big integers.
#pragma once

#include <cstdint>

#include "exact/big_integer.h"

using Int128 = __int128;
using Uint128 = unsigned __int128;

// Low + High 2^128: Low takes the terms with the overflow checked, which
// carries into High (rarely: a branch that is almost never taken).
struct Sum192 {
  Int128 Low;
  int64_t High;
};

struct Sum320 {
  uint64_t Limb[5];
};

inline void AddTerm(Sum192& sum, Int128 term) {
  // On an overflow Low wrapped by 2^128, up for a positive term.
  if (__builtin_add_overflow(sum.Low, term, &sum.Low)) sum.High += term > 0 ? 1 : -1;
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
