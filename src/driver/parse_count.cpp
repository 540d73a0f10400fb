// ParseCount (see parse_count.h).
#include "driver/parse_count.h"

#include "runtime/int_text.h"

namespace {

// The text is read once from left to right, with at marking the next unread character. Every
// failure passes through FailAt, which makes that index 1-based, so ErrorPos 0 is free to mean
// success.
CountConversion FailAt(size_t index) { return CountConversion{0, int(index) + 1}; }

}  // namespace

CountConversion ParseCount(const char* text, size_t length) {
  size_t at = 0;
  while (at < length && text[at] == ' ') ++at;
  bool negative = false;
  if (at < length && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';

  uint32_t value = 0;
  if (at < length && text[at] == '$') {
    ++at;
    size_t first = at;
    for (; at < length && HexDigitValue(uint8_t(text[at])) >= 0; ++at) {
      // "$123456789" fails at position 10: after eight digits the top four bits hold 1, which the
      // next shift would lose.
      if (value & 0xF0000000u) return FailAt(at);
      value = (value << 4) | uint32_t(HexDigitValue(uint8_t(text[at])));
    }
    if (at == first || at < length) return FailAt(at);
    if (negative) value = 0u - value;
    return CountConversion{int32_t(value), 0};
  }

  size_t first = at;
  uint64_t decimal = 0;
  for (; at < length && text[at] >= '0' && text[at] <= '9'; ++at) {
    if (decimal >= 268435456u) return FailAt(at);
    decimal = decimal * 10 + uint64_t(text[at] - '0');
  }
  if (at == first) return FailAt(at);
  if (decimal > (negative ? 2147483648u : 2147483647u)) return FailAt(at);
  if (at < length) return FailAt(at);
  // Negating in 64 bits lets 2147483648 become -2147483648 without overflow.
  int64_t signedValue = negative ? -int64_t(decimal) : int64_t(decimal);
  return CountConversion{int32_t(signedValue), 0};
}
