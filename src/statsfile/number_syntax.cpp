// The number syntax and the extended value of a number (see number_syntax.h).
#include "statsfile/number_syntax.h"

#include "pooling/float_env.h"
#include "runtime/int_text.h"
#include "statsfile/powers_of_ten.h"

namespace {

constexpr int ExponentLimit = 4998;
// Exponent digits are accumulated up to this value and then held there: any
// value beyond the limit is refused, however many digits it has.
constexpr int ExponentCeiling = 100000;

bool IsDigit(uint8_t c) { return c >= '0' && c <= '9'; }

// Up to this value, value * 10 + digit stays below 2^64.
constexpr uint64_t ExactLimit = (UINT64_MAX - 9) / 10;

// A number below 10^4900 is far from the largest extended value (1.19e4932).
constexpr int NoOverflowDigits = 4900;

// The integer digits of token[from..to) after leading zeros.
size_t SignificantDigits(const uint8_t* token, size_t from, size_t to) {
  while (from < to && token[from] == '0') ++from;
  return to - from;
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

bool ScanNumberToken(const uint8_t* token, size_t length, NumberParts* parts) {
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
  *parts = NumberParts{negative,    token + mantissaStart,       integerEnd - mantissaStart,
                       token + fractionStart, fractionEnd - fractionStart, exponent};
  return true;
}

bool NumberFitsExtended(const NumberParts& parts) {
  if (int(SignificantDigits(parts.IntegerDigits, 0, parts.IntegerCount)) + parts.Exponent <= NoOverflowDigits)
    return true;
  Extended value;
  return NumberValue(parts, &value);
}

bool NumberValue(const NumberParts& parts, Extended* value) {
  // The integer of all mantissa digits.  While it stays below 2^64 every step
  // of value * 10 + digit is exact, so those steps are taken in an integer;
  // from there on each is one rounded extended operation.
  uint64_t exact = 0;
  size_t digit = 0;
  const size_t integerDigits = parts.IntegerCount;
  const size_t digitCount = integerDigits + parts.FractionCount;
  auto DigitAt = [&](size_t k) {
    return k < integerDigits ? parts.IntegerDigits[k] - '0' : parts.FractionDigits[k - integerDigits] - '0';
  };
  for (; digit < digitCount && exact <= ExactLimit; ++digit) exact = exact * 10 + uint64_t(DigitAt(digit));
  Extended accumulated = ExtendedFromUint64(exact);
  for (; digit < digitCount; ++digit) {
    accumulated = accumulated * 10;
    accumulated = accumulated + DigitAt(digit);
  }

  // The scaling.  Only a number of 10^4900 or more can overflow the extended
  // range: for such a one alone the scaling runs with every fault masked and
  // its result is looked at.  Everything else cannot fault under the run's
  // own control word (underflow and inexact results are masked there).
  const int exponent = parts.Exponent;
  const int power = exponent - int(parts.FractionCount);
  Extended result;
  if (int(SignificantDigits(parts.IntegerDigits, 0, parts.IntegerCount)) + exponent <= NoOverflowDigits) {
    result = ScaleByPowerOfTen(accumulated, power);
  } else {
    MaskedFloatSection masked = EnterMaskedFloat();
    PinExtended(accumulated);
    result = ScaleByPowerOfTen(accumulated, power);
    PinExtended(result);
    LeaveMaskedFloat(masked);
  }
  if (parts.Negative) result = -result;

  if ((BitsOf(result).SignExponent & 0x7FFF) == 0x7FFF) return false;
  *value = result;
  return true;
}

bool ConvertNumberToken(const uint8_t* token, size_t length, Extended* value) {
  NumberParts parts;
  return ScanNumberToken(token, length, &parts) && NumberValue(parts, value);
}
