// ExactNumberOf (see exact_number.h).
#include "exact/exact_number.h"

#include <cstdint>

namespace {

constexpr size_t MaxSmallDigits = 18;
constexpr uint64_t ChunkLimit = 1000000000000000000ULL;  // 10^18

// Appends the digits of text[0..count) to value: eighteen at a time in a
// machine integer, then into the big one.
void AppendDigits(const uint8_t* text, size_t count, BigInteger& value, bool& started) {
  uint64_t chunk = 0, scale = 1;
  for (size_t k = 0; k < count; ++k) {
    chunk = chunk * 10 + uint64_t(text[k] - '0');
    scale *= 10;
    if (scale == ChunkLimit) {
      if (started) value *= scale;
      value += chunk;
      started = true;
      chunk = 0;
      scale = 1;
    }
  }
  if (scale != 1) {
    if (started) value *= scale;
    value += chunk;
    started = true;
  }
}

}  // namespace

void ExactNumberOf(const NumberParts& parts, ExactNumber& number) {
  number.Places = int(parts.FractionCount) - parts.Exponent;
  // The digits without their trailing zeros, which raise the exponent.
  const uint8_t* integer = parts.IntegerDigits;
  size_t integerCount = parts.IntegerCount, fractionCount = parts.FractionCount;
  int exponent = parts.Exponent;
  while (fractionCount > 0 && parts.FractionDigits[fractionCount - 1] == '0') --fractionCount;
  if (fractionCount == 0) {
    while (integerCount > 0 && integer[integerCount - 1] == '0') {
      --integerCount;
      ++exponent;
    }
  }
  exponent -= int(fractionCount);
  // Leading zeros change nothing: "0.0001" is the one digit 1.
  const uint8_t* fraction = parts.FractionDigits;
  while (integerCount > 0 && integer[0] == '0') {
    ++integer;
    --integerCount;
  }
  if (integerCount == 0) {
    while (fractionCount > 0 && fraction[0] == '0') {
      ++fraction;
      --fractionCount;
    }
  }
  number.Small = integerCount + fractionCount <= MaxSmallDigits;
  if (number.Small) {
    // At most 18 digits: the machine integer first, the big one from it.
    int64_t value = 0;
    for (size_t k = 0; k < integerCount; ++k) value = value * 10 + (integer[k] - '0');
    for (size_t k = 0; k < fractionCount; ++k) value = value * 10 + (fraction[k] - '0');
    number.Negative = value != 0 && parts.Negative;
    number.Exponent = value != 0 ? exponent : 0;
    number.SmallDigits = number.Negative ? -value : value;
    return;
  }
  number.SmallDigits = 0;
  number.Digits = 0;
  bool started = false;
  AppendDigits(integer, integerCount, number.Digits, started);
  AppendDigits(fraction, fractionCount, number.Digits, started);
  number.Negative = parts.Negative;
  number.Exponent = exponent;
}

BigInteger SignedDigits(const ExactNumber& number) {
  if (number.Small) return BigInteger(number.SmallDigits);
  return number.Negative ? BigInteger(-number.Digits) : number.Digits;
}

BigInteger MagnitudeDigits(const ExactNumber& number) {
  if (number.Small) return BigInteger(number.SmallDigits < 0 ? -number.SmallDigits : number.SmallDigits);
  return number.Digits;
}
