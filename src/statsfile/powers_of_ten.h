// The powers of ten of the conversions between text and numbers, shared by
// the reader and the writer so that both scale in exactly the same way.
#pragma once

#include <array>

#include "pooling/extended.h"

// The extended values nearest to 10^8, 10^16, 10^32, ..., 10^4096 (the
// compiler rounds decimal literals correctly; the tests hold their bit images).
constexpr std::array<Extended, 10> BigPowersOfTen = {
    1e8L, 1e16L, 1e32L, 1e64L, 1e128L, 1e256L, 1e512L, 1e1024L, 1e2048L, 1e4096L};

// The exact powers 10^0 .. 10^7.
constexpr std::array<Extended, 8> SmallPowersOfTen = {1e0L, 1e1L, 1e2L, 1e3L,
                                                      1e4L, 1e5L, 1e6L, 1e7L};

// value * 10^p (p > 0) or value / 10^-p (p < 0), |p| <= 8191 + 4096:
//   beyond +-4096, value is first multiplied (divided) by 10^4096 and p moves
//   4096 towards zero; then the factor 10^|p| is the exact 10^(|p| mod 8),
//   multiplied in ascending order by the big powers that the bits of
//   |p| div 8 select (bit 0: 10^8), and value is multiplied or divided by it.
// Every step is one rounded extended operation.
Extended ScaleByPowerOfTen(Extended value, int p);
