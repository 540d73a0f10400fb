// Real6: the six-byte real in which every stored number lives, and its three
// conversions.  Layout, byte 0 first: the exponent e with bias 129 (0 means
// zero), then bytes 1-5 as one little-endian 40-bit field holding the fraction
// in bits 0-38 and the sign in bit 39.  Value (-1)^s * 2^(e-129) * (1 + f/2^39).
#pragma once

#include <array>
#include <cstdint>

#include "pooling/extended.h"

struct Real6 {
  std::array<uint8_t, 6> Bytes;
  bool operator==(const Real6&) const = default;
};

// The exact widening; any pattern with e = 0 reads as +0.0.
Extended Real6ToExtended(Real6 value);

// The narrowing: rounds to nearest with ties away from zero and gives zero
// below the range; false above it (2^127 or more, an infinity, a NaN), where
// the run stops with 205 (FloatOverflowStop, runtime/outcome.h) and result
// is left as it was.
[[nodiscard]] bool ExtendedToReal6(Extended value, Real6& result);

// Truncates toward zero to a signed 32-bit integer (under a control word of
// its own, every fault masked) and keeps the low 16 bits.
uint16_t TruncToCount(Extended value);
