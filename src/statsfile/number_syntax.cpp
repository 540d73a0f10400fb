// ConvertNumberToken (see number_syntax.h).
#include "statsfile/number_syntax.h"

#include "pooling/float_env.h"
#include "statsfile/powers_of_ten.h"

namespace {

constexpr int ExponentLimit = 4998;
// Exponent digits are accumulated up to this value and then held there: any
// value beyond the limit is refused, however many digits it has.
constexpr int ExponentCeiling = 100000;

bool IsDigit(uint8_t c) { return c >= '0' && c <= '9'; }

int HexDigitValue(uint8_t c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

int Accumulate(int value, int base, int digit) {
  int next = value * base + digit;
  return next > ExponentCeiling ? ExponentCeiling : next;
}

// Reads the exponent after "E" or "e" from token[at..length); false when it
// is malformed or out of range.
bool ParseExponent(const uint8_t* token, size_t length, size_t at, int* exponent) {
  bool negative = false;
  if (at < length && (token[at] == '+' || token[at] == '-')) negative = token[at++] == '-';
  int value = 0;
  size_t digits = 0;
  if (at < length && token[at] == '$') {
    for (++at; at < length && HexDigitValue(token[at]) >= 0; ++at, ++digits)
      value = Accumulate(value, 16, HexDigitValue(token[at]));
  } else {
    for (; at < length && IsDigit(token[at]); ++at, ++digits) value = Accumulate(value, 10, token[at] - '0');
  }
  if (digits == 0 || at != length || value > ExponentLimit) return false;
  *exponent = negative ? -value : value;
  return true;
}

}  // namespace

bool ConvertNumberToken(const uint8_t* token, size_t length, Extended* value) {
  // The form: sign, mantissa with at least one digit or the point, exponent.
  size_t at = 0;
  bool negative = false;
  if (at < length && (token[at] == '+' || token[at] == '-')) negative = token[at++] == '-';
  const size_t mantissaStart = at;
  while (at < length && IsDigit(token[at])) ++at;
  const size_t integerEnd = at;
  size_t fractionStart = at, fractionEnd = at;
  if (at < length && token[at] == '.') {
    fractionStart = ++at;
    while (at < length && IsDigit(token[at])) ++at;
    fractionEnd = at;
  }
  if (at == mantissaStart) return false;
  int exponent = 0;
  if (at < length) {
    if (token[at] != 'E' && token[at] != 'e') return false;
    if (!ParseExponent(token, length, at + 1, &exponent)) return false;
  }

  // The value, with every fault masked.
  MaskedFloatSection masked = EnterMaskedFloat();
  Extended accumulated = 0;
  PinExtended(accumulated);
  for (size_t i = mantissaStart; i < integerEnd; ++i) {
    accumulated = accumulated * 10;
    accumulated = accumulated + (token[i] - '0');
  }
  for (size_t i = fractionStart; i < fractionEnd; ++i) {
    accumulated = accumulated * 10;
    accumulated = accumulated + (token[i] - '0');
  }
  const int power = exponent - int(fractionEnd - fractionStart);
  Extended result = ScaleByPowerOfTen(accumulated, power);
  if (negative) result = -result;
  PinExtended(result);
  LeaveMaskedFloat(masked);

  if ((BitsOf(result).SignExponent & 0x7FFF) == 0x7FFF) return false;
  *value = result;
  return true;
}
