// The two conversions of Real6 as a few integer operations on the bit images,
// inline, for the fast routines that convert thousands of values in a row.
// They give the bits of Real6ToExtended and ExtendedToReal6 exactly (the tests
// compare them over every exponent); the narrowing here never stops the run:
// it reports a value beyond the Real6 range to its caller, which hands the
// case to the plain routine, where ExtendedToReal6 stops with 205.  The bytes
// are loaded and stored several at once in little-endian order, which
// FastPathsBuilt requires (runtime/fast_paths.h).
#pragma once

#include <cstdint>
#include <cstring>

#include "pooling/extended.h"
#include "pooling/real6.h"

// The 40 bits after the exponent byte: the sign in bit 39, the 39 fraction
// bits below it.
inline uint64_t Real6Field(const Real6& value) {
  uint32_t low;
  uint16_t high;
  memcpy(&low, &value.Bytes[1], 4);
  memcpy(&high, &value.Bytes[4], 2);
  return uint64_t(low) | (uint64_t(high >> 8) << 32);
}

// Real6ToExtended.
inline Extended WidenReal6Quick(const Real6& value) {
  const uint64_t field = Real6Field(value);
  const unsigned e = value.Bytes[0];
  if (e == 0) return 0;
  ExtendedBits bits;
  bits.Significand = (uint64_t(1) << 63) | ((field & ((uint64_t(1) << 39) - 1)) << 24);
  bits.SignExponent = uint16_t(((field >> 39) << 15) | (e + 16254));
  return ExtendedFromBits(bits);
}

// ExtendedToReal6, except that a value of 2^127 or more (an infinity, a NaN)
// gives false and leaves out unchanged.
inline bool NarrowToReal6Quick(Extended value, Real6& out) {
  const ExtendedBits bits = BitsOf(value);
  int e = int(bits.SignExponent & 0x7FFF) - 16254;
  if (e <= 0) {
    out = Real6{};
    return true;
  }
  uint64_t kept = (bits.Significand >> 24) + ((bits.Significand >> 23) & 1);
  if (kept >> 40) {
    kept = 0;
    ++e;
  }
  if (e >= 256) return false;
  const uint64_t image = uint64_t(e) | ((kept & ((uint64_t(1) << 39) - 1)) << 8) |
                         (uint64_t(bits.SignExponent >> 15) << 47);
  memcpy(out.Bytes.data(), &image, 6);
  return true;
}

// ExtendedToReal6 for a value that it stores without a stop (a number of
// magnitude below 2^127 - 2^86, which the rounding keeps under 2^127),
// without a branch on the value: nothing waits for its bits but the store.
// Whether the value lies below the range is decided by its own exponent,
// before the rounding's carry: a value under 2^-128 that would round up to
// it is zero, as in the plain routine.  With negate, the value's sign is
// turned over first (the narrowing of -value; a zero stays six zero bytes).
inline void NarrowSmallToReal6Quick(Extended value, Real6& out, bool negate = false) {
  const ExtendedBits bits = BitsOf(value);
  const uint64_t significand = bits.Significand;
  const uint16_t signExponent = bits.SignExponent;
  uint64_t kept = (significand >> 24) + ((significand >> 23) & 1);
  const int64_t unrounded = int64_t(signExponent & 0x7FFF) - 16254;
  const int64_t e = unrounded + int64_t(kept >> 40);
  const uint64_t image = (uint64_t(e) | ((kept & ((uint64_t(1) << 39) - 1)) << 8) |
                          (uint64_t((signExponent >> 15) ^ unsigned(negate)) << 47)) &
                         (unrounded > 0 ? ~uint64_t(0) : 0);
  memcpy(out.Bytes.data(), &image, 6);
}
