// The text of an exact value (see exact_text.h).
#include "exact/exact_text.h"

#include <cstring>
#include <string>

namespace {

constexpr int ScientificFrom = 36;
constexpr int SignificantDigits = 18;

// Whether |x| >= 10^power (power >= 0).
bool AtLeastPowerOfTen(const ExactValue& x, int power) {
  const BigInteger& scale = PowerOfTen(x.Root ? 2 * power : power);
  return x.Numerator >= x.Denominator * scale;
}

// The decimal exponent of |x| >= 1: 10^E <= |x| < 10^(E + 1).  Estimated from
// the bit lengths (within one of the true value either way), then settled.
int DecimalExponent(const ExactValue& x) {
  const long bits = long(msb(x.Numerator)) - long(msb(x.Denominator));
  long estimate = (x.Root ? bits / 2 : bits) * 30103 / 100000 - 1;
  if (estimate < 0) estimate = 0;
  int exponent = int(estimate);
  while (exponent > 0 && !AtLeastPowerOfTen(x, exponent)) --exponent;
  while (AtLeastPowerOfTen(x, exponent + 1)) ++exponent;
  return exponent;
}

size_t PutText(const std::string& text, char* out) {
  memcpy(out, text.data(), text.size());
  return text.size();
}

}  // namespace

BigInteger RoundedMagnitude(const ExactValue& x, int shift) {
  const int power = x.Root ? 2 * shift : shift;
  BigInteger numerator = x.Numerator, denominator = x.Denominator;
  if (power > 0) numerator *= PowerOfTen(power);
  if (power < 0) denominator *= PowerOfTen(-power);
  BigInteger floor, rest;
  int beyondHalf;  // the sign of (the exact value - floor - 1/2)
  if (x.Root) {
    floor = sqrt(BigInteger(numerator / denominator));
    // value >= floor + 1/2  <=>  4 numerator >= (2 floor + 1)^2 denominator
    const BigInteger twice = 2 * floor + 1;
    const BigInteger left = 4 * numerator, right = twice * twice * denominator;
    beyondHalf = left > right ? 1 : left == right ? 0 : -1;
  } else {
    divide_qr(numerator, denominator, floor, rest);
    const BigInteger twice = 2 * rest;
    beyondHalf = twice > denominator ? 1 : twice == denominator ? 0 : -1;
  }
  if (beyondHalf > 0 || (beyondHalf == 0 && bit_test(floor, 0))) ++floor;
  return floor;
}

size_t FormatExactValue(const ExactValue& x, int decimals, char* out) {
  size_t length = 0;
  const bool zero = x.Numerator == 0;
  // The fixed form's rounding first, below 10^36: a value that rounds up to
  // 10^36 takes the scientific form too, so that no fixed text has more
  // than 36 digits before the point and every text is one token of at most
  // 64 bytes.
  BigInteger scaled;
  bool scientific = !zero && AtLeastPowerOfTen(x, ScientificFrom);
  if (!scientific) {
    scaled = RoundedMagnitude(x, decimals);
    scientific = scaled >= PowerOfTen(ScientificFrom + decimals);
  }
  if (scientific) {
    // The scientific form: 18 significant digits, rounded once.
    int exponent = DecimalExponent(x);
    BigInteger digits = RoundedMagnitude(x, SignificantDigits - 1 - exponent);
    if (digits == PowerOfTen(SignificantDigits)) {
      digits = PowerOfTen(SignificantDigits - 1);
      ++exponent;
    }
    const std::string text = digits.str();
    out[length++] = x.Negative ? '-' : ' ';
    out[length++] = text[0];
    out[length++] = '.';
    length += PutText(text.substr(1), out + length);
    out[length++] = 'E';
    out[length++] = '+';
    for (int place = 1000; place >= 1; place /= 10) out[length++] = char('0' + exponent / place % 10);
    return length;
  }

  // The fixed form: |x| rounded once to the decimals, its sign from x itself.
  if (x.Negative && !zero) out[length++] = '-';
  std::string text = scaled.str();
  if (text.size() <= size_t(decimals)) text.insert(0, size_t(decimals) + 1 - text.size(), '0');
  const size_t integerDigits = text.size() - size_t(decimals);
  length += PutText(text.substr(0, integerDigits), out + length);
  out[length++] = '.';
  length += PutText(text.substr(integerDigits), out + length);
  return length;
}
