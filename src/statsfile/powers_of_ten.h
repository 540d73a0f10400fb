// The powers of ten of the conversions between text and numbers, shared by
// the reader and the writer so that both scale in exactly the same way.
#pragma once

#include <array>

#include "pooling/extended.h"

// The extended values nearest to 10^8, 10^16, 10^32, ..., 10^4096, as bit
// images (sign and exponent, significand), so that no compiler's rounding of
// a decimal literal comes between the rule and the program.
constexpr std::array<Extended, 10> BigPowersOfTen = {
    ExtendedFromBits({0xBEBC200000000000, 0x4019}), ExtendedFromBits({0x8E1BC9BF04000000, 0x4034}),
    ExtendedFromBits({0x9DC5ADA82B70B59E, 0x4069}), ExtendedFromBits({0xC2781F49FFCFA6D5, 0x40D3}),
    ExtendedFromBits({0x93BA47C980E98CE0, 0x41A8}), ExtendedFromBits({0xAA7EEBFB9DF9DE8E, 0x4351}),
    ExtendedFromBits({0xE319A0AEA60E91C7, 0x46A3}), ExtendedFromBits({0xC976758681750C17, 0x4D48}),
    ExtendedFromBits({0x9E8B3B5DC53D5DE5, 0x5A92}), ExtendedFromBits({0xC46052028A20979B, 0x7525})};

// The exact powers 10^0 .. 10^7.
constexpr std::array<Extended, 8> SmallPowersOfTen = {1,      10,      100,      1000,
                                                      10000,  100000,  1000000,  10000000};

// value * 10^p (p > 0) or value / 10^-p (p < 0), |p| <= 8191 + 4096:
//   beyond +-4096, value is first multiplied (divided) by 10^4096 and p moves
//   4096 towards zero; then the factor 10^|p| is the exact 10^(|p| mod 8),
//   multiplied in ascending order by the big powers that the bits of
//   |p| div 8 select (bit 0: 10^8), and value is multiplied or divided by it.
// Every step is one rounded extended operation.
Extended ScaleByPowerOfTen(Extended value, int p);
