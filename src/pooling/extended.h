// Extended: the 80-bit format of the x87 unit (sign, 15-bit exponent with bias
// 16383, 64-bit significand with an explicit integer bit), in which all the
// arithmetic of this tool runs.  On x86-64 Linux it is `long double`; the build
// fails anywhere else rather than compute with another format.
#pragma once

#include <cstdint>
#include <cstring>
#include <limits>

using Extended = long double;

static_assert(std::numeric_limits<Extended>::digits == 64 &&
                  std::numeric_limits<Extended>::max_exponent == 16384 &&
                  std::numeric_limits<Extended>::radix == 2,
              "Extended must be the x87 80-bit format (64-bit significand)");

// The two parts of an extended value as stored in memory.
struct ExtendedBits {
  uint64_t Significand;  // bit 63 is the integer bit
  uint16_t SignExponent; // bit 15 the sign, bits 14-0 the biased exponent
};

inline ExtendedBits BitsOf(Extended value) {
  ExtendedBits bits;
  memcpy(&bits.Significand, &value, 8);
  memcpy(&bits.SignExponent, reinterpret_cast<const char*>(&value) + 8, 2);
  return bits;
}

inline Extended ExtendedFromBits(ExtendedBits bits) {
  Extended value = 0;
  memcpy(&value, &bits.Significand, 8);
  memcpy(reinterpret_cast<char*>(&value) + 8, &bits.SignExponent, 2);
  return value;
}

// Makes the compiler treat value as computed here: no arithmetic on it is
// moved above this point, and whatever produced it is finished by now.  Used
// around changes of the control word, which the compiler does not see.
inline void PinExtended(Extended& value) { asm volatile("" : "+t"(value)); }
