// The conversions of Real6 (see real6.h).
#include "pooling/real6.h"

namespace {

constexpr int ExponentDifference = 16254;  // 16383 - 129
constexpr uint64_t FractionMask = (uint64_t(1) << 39) - 1;

}  // namespace

Extended Real6ToExtended(Real6 value) {
  if (value.Bytes[0] == 0) return 0;
  uint64_t field = 0;
  for (int i = 5; i >= 1; --i) field = (field << 8) | value.Bytes[i];
  uint64_t fraction = field & FractionMask;
  uint16_t sign = (field >> 39) ? 0x8000 : 0;
  ExtendedBits bits;
  bits.Significand = (uint64_t(1) << 63) | (fraction << 24);
  bits.SignExponent = uint16_t(sign | (value.Bytes[0] + ExponentDifference));
  return ExtendedFromBits(bits);
}

bool ExtendedToReal6(Extended value, Real6& result) {
  ExtendedBits bits = BitsOf(value);
  int e = int(bits.SignExponent & 0x7FFF) - ExponentDifference;
  // Zero, a denormal or a magnitude below 2^-128: six zero bytes, no report.
  if (e <= 0) {
    result = Real6{};
    return true;
  }
  // 2^127 and beyond, an infinity or a NaN.
  if (e >= 256) return false;
  // The upper 40 bits, plus the first bit dropped: ties away from zero.
  uint64_t kept = (bits.Significand >> 24) + ((bits.Significand >> 23) & 1);
  if (kept >> 40) {
    kept = 0;
    ++e;
    if (e >= 256) return false;
  }
  // Only a value that fits is stored: above the range result stays as it was.
  uint64_t field = (kept & FractionMask) | (uint64_t(bits.SignExponent >> 15) << 39);
  result.Bytes[0] = uint8_t(e);
  for (int i = 1; i <= 5; ++i) {
    result.Bytes[i] = uint8_t(field);
    field >>= 8;
  }
  return true;
}

uint16_t TruncToCount(Extended value) {
  // Out of the 32-bit range the integer indefinite 0x80000000 gives 0.
  return uint16_t(uint32_t(TruncToInt32(value)));
}
