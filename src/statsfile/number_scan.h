// The common form of a number in a statistics file, scanned where it lies in
// the input block: an optional sign, at most 19 digits in all with an optional
// point among or after them, no exponent, and the byte that ends the token
// (0..32) in the block too.  Such a token has the value that the general
// routine gives it: its digits fit a uint64 exactly, which is where the
// general routine accumulates them, and its scaling by 10^-(digits after the
// point) is one division by an exact power of ten, the factor that
// ScaleByPowerOfTen forms for it.  Every other token, and one that reaches the
// end of the block (whose ending byte a refill must show), is left to the
// general routine.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "pooling/real6_quick.h"

// Bytes are loaded and stored several at once, the first in the lowest: a
// little-endian order, which FastPathsBuilt requires (runtime/fast_paths.h).

// 10^0 .. 10^19, each exact in the extended format.
inline const Extended ExactPowersOfTen[20] = {
    ExtendedFromUint64(1ULL),
    ExtendedFromUint64(10ULL),
    ExtendedFromUint64(100ULL),
    ExtendedFromUint64(1000ULL),
    ExtendedFromUint64(10000ULL),
    ExtendedFromUint64(100000ULL),
    ExtendedFromUint64(1000000ULL),
    ExtendedFromUint64(10000000ULL),
    ExtendedFromUint64(100000000ULL),
    ExtendedFromUint64(1000000000ULL),
    ExtendedFromUint64(10000000000ULL),
    ExtendedFromUint64(100000000000ULL),
    ExtendedFromUint64(1000000000000ULL),
    ExtendedFromUint64(10000000000000ULL),
    ExtendedFromUint64(100000000000000ULL),
    ExtendedFromUint64(1000000000000000ULL),
    ExtendedFromUint64(10000000000000000ULL),
    ExtendedFromUint64(100000000000000000ULL),
    ExtendedFromUint64(1000000000000000000ULL),
    ExtendedFromUint64(10000000000000000000ULL)};

namespace number_scan {

constexpr uint64_t EachByte(uint8_t byte) { return 0x0101010101010101ULL * byte; }

// Whether all eight bytes (in memory order) are digits: each byte's upper half
// is 3 and its lower half at most 9 (adding 6 to a byte 0x30..0x39 leaves its
// upper half 3).  An addition carries out of a byte only from 0xFA on, which
// the first test already refuses.
inline bool EightDigits(uint64_t chunk) {
  return (((chunk & EachByte(0xF0)) ^ EachByte(0x30)) | (((chunk + EachByte(0x06)) & EachByte(0xF0)) ^ EachByte(0x30))) == 0;
}

// The value of eight digit bytes, the first the most significant: combined
// in pairs, then fours, then the eight.
inline uint64_t EightDigitsValue(uint64_t chunk) {
  uint64_t value = chunk & EachByte(0x0F);
  value = (value * (10 * 256 + 1)) >> 8;
  value = ((value & 0x00FF00FF00FF00FFULL) * (100 * 65536 + 1)) >> 16;
  value = ((value & 0x0000FFFF0000FFFFULL) * (10000 * 4294967296ULL + 1)) >> 32;
  return value & 0xFFFFFFFF;
}

// Takes the run of digits at `at` into value: eight at once while eight
// follow, then one by one.
inline const uint8_t* TakeDigits(const uint8_t* at, uint64_t& value) {
  uint64_t chunk;
  memcpy(&chunk, at, 8);
  if (EightDigits(chunk)) {
    value = value * 100000000 + EightDigitsValue(chunk);
    at += 8;
  }
  for (unsigned digit; (digit = unsigned(*at) - '0') < 10; ++at) value = value * 10 + digit;
  return at;
}

}  // namespace number_scan

// A scanned number before it is stored: its magnitude, below 10^19, and its
// sign.
struct ScannedNumber {
  Extended Magnitude;
  bool Negative;
};

// The pieces of a token of the common form: its sign, the integer of all its
// digits (below 10^19) and the count of those after the point.
struct CommonForm {
  uint64_t Integer;
  size_t AfterPoint;
  bool Negative;
};

// Scans a token of the common form at bytes, whose data end at `end` with a
// byte that is no digit (in an input's block the end byte, BlockEndByte) and
// seven more bytes that may be loaded; gives the token's length, or 0 (form
// unset) when the token is not of that form or is not ended before `end`.
__attribute__((always_inline)) inline size_t ScanCommonForm(const uint8_t* bytes, const uint8_t* end,
                                                            CommonForm& form) {
  const uint8_t* at = bytes;
  bool negative = false;
  if (*at == '-' || *at == '+') negative = *at++ == '-';
  uint64_t integer = 0;  // wraps only past 19 digits, which are refused below
  const uint8_t* const mantissa = at;
  for (unsigned digit; (digit = unsigned(*at) - '0') < 10; ++at) integer = integer * 10 + digit;
  size_t digits = size_t(at - mantissa);
  size_t afterPoint = 0;
  if (*at == '.') {
    const uint8_t* const fraction = ++at;
    at = number_scan::TakeDigits(at, integer);
    afterPoint = size_t(at - fraction);
    digits += afterPoint;
  }
  if (at == end || *at > 32 || digits - 1 >= 19) return 0;
  form = CommonForm{integer, afterPoint, negative};
  return size_t(at - bytes);
}

// The same scan, with the token's extended value.
__attribute__((always_inline)) inline size_t ScanCommonNumber(const uint8_t* bytes, const uint8_t* end,
                                                              ScannedNumber& number) {
  CommonForm form;
  const size_t length = ScanCommonForm(bytes, end, form);
  if (length == 0) return 0;
  number.Magnitude = ExtendedFromUint64(form.Integer);
  if (form.AfterPoint != 0) number.Magnitude = number.Magnitude / ExactPowersOfTen[form.AfterPoint];
  number.Negative = form.Negative;
  return length;
}

// Stores a scanned number as ExtendedToReal6 stores its value.  The negation
// is exact and the narrowing keeps the sign apart, so the sign goes straight
// into the Real6 (a zero stays six zero bytes).
inline void StoreScannedNumber(const ScannedNumber& number, Real6& stored) {
  NarrowSmallToReal6Quick(number.Magnitude, stored, number.Negative);  // below 10^19
}
