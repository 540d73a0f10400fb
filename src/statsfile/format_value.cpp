// FormatValue (see format_value.h).
#include "statsfile/format_value.h"

#include <cstdint>

#include "runtime/int_text.h"
#include "statsfile/powers_of_ten.h"

namespace {

constexpr int ExpansionDigits = 18;
constexpr int Decimals = 10;
constexpr int ScientificFrom = 36;
constexpr Extended TenToThe18 = ExtendedFromUint64(1000000000000000000);

// The decimal expansion of a value: Count significant digits (0 for zero) of
// d1 = Digits[0] at 10^Exponent.  Places beyond Count are zeros.
struct Expansion {
  char Digits[ExpansionDigits];
  int Count;
  int Exponent;
};

int FloorDivide(int numerator, int denominator) {
  int quotient = numerator / denominator;
  if ((numerator % denominator != 0) && ((numerator < 0) != (denominator < 0))) --quotient;
  return quotient;
}

// Step 2: the 18 significant digits and the decimal exponent of |value| > 0,
// rounded to nearest with ties to even.  For a magnitude of the Real6 range
// the scaling stays within 10^-39 .. 10^56 and its product near 10^18: no
// operation here can fault under the run's control word.
Expansion ExpandDigits(Extended magnitude) {
  Expansion result;
  const int binaryExponent = int(BitsOf(magnitude).SignExponent & 0x7FFF) - 16383;
  result.Exponent = FloorDivide(binaryExponent * 19728, 65536);
  Extended integer = RoundToInteger(ScaleByPowerOfTen(magnitude, 17 - result.Exponent));
  if (integer >= TenToThe18) {
    integer = RoundToInteger(integer / 10);
    ++result.Exponent;
  }
  uint64_t digits = TruncToUint64(integer);
  for (int i = ExpansionDigits - 1; i >= 0; --i) {
    result.Digits[i] = char('0' + digits % 10);
    digits /= 10;
  }
  result.Count = ExpansionDigits;
  return result;
}

// Step 4: keeps the digits down to the tenth decimal, rounding half away from
// zero on the first digit dropped; a carry out of d1 leaves the digit 1.
void RoundToDecimals(Expansion& value) {
  const int kept = value.Exponent + 1 + Decimals;
  if (kept >= value.Count) return;
  if (kept < 0) {
    value.Count = 0;
    return;
  }
  const bool up = value.Digits[kept] >= '5';
  value.Count = kept;
  if (!up) return;
  int place = kept - 1;
  while (place >= 0 && value.Digits[place] == '9') value.Digits[place--] = '0';
  if (place >= 0) {
    ++value.Digits[place];
  } else {
    value.Digits[0] = '1';
    value.Count = 1;
    ++value.Exponent;
  }
}

char DigitAt(const Expansion& value, int place) {
  return place >= 0 && place < value.Count ? value.Digits[place] : '0';
}

}  // namespace

size_t FormatValue(Extended value, char* out) {
  const bool negative = value < 0;
  Expansion expansion{{}, 0, 0};
  if (value != 0) expansion = ExpandDigits(negative ? -value : value);

  size_t length = 0;
  if (expansion.Exponent >= ScientificFrom) {
    out[length++] = negative ? '-' : ' ';
    out[length++] = expansion.Digits[0];
    out[length++] = '.';
    for (int i = 1; i < ExpansionDigits; ++i) out[length++] = expansion.Digits[i];
    out[length++] = 'E';
    out[length++] = '+';
    FormatDecimalFixed(uint32_t(expansion.Exponent), 4, out + length);
    return length + 4;
  }

  RoundToDecimals(expansion);
  if (negative) out[length++] = '-';
  // The digit of 10^k is at place Exponent - k of the expansion.
  if (expansion.Exponent >= 0) {
    for (int place = 0; place <= expansion.Exponent; ++place) out[length++] = DigitAt(expansion, place);
  } else {
    out[length++] = '0';
  }
  out[length++] = '.';
  for (int decimal = 1; decimal <= Decimals; ++decimal) out[length++] = DigitAt(expansion, expansion.Exponent + decimal);
  return length;
}
