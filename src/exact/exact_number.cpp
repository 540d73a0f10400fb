// ExactNumberOf (see exact_number.h).
#include "exact/exact_number.h"

#include <cstdint>

namespace {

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
  number.Digits = 0;
  bool started = false;
  AppendDigits(integer, integerCount, number.Digits, started);
  AppendDigits(parts.FractionDigits, fractionCount, number.Digits, started);
  if (number.Digits == 0) {
    number.Negative = false;
    number.Exponent = 0;
    return;
  }
  number.Negative = parts.Negative;
  number.Exponent = exponent;
}
