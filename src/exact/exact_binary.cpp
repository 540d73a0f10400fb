// Exact numbers and doubles (see exact_binary.h), in integer arithmetic
// alone.
#include "exact/exact_binary.h"

#include <bit>
#include <cstdint>
#include <cstring>

namespace {

constexpr uint64_t SmallLimit = 1000000000000000000ULL;  // 10^18: at most 18 digits
constexpr int SignificandBits = 53;
constexpr int LeastExponent = -1074;  // of the smallest subnormal, 2^-1074

// Takes D (>= 0) and the exponent into the number's form.
void SetDigits(ExactNumber& number, bool negative, BigInteger digits, int exponent) {
  if (digits == 0) {
    number.Negative = false;
    number.Small = true;
    number.SmallDigits = 0;
    number.Digits = 0;
    number.Exponent = 0;
    number.Places = 0;
    return;
  }
  BigInteger quotient, remainder;
  for (;;) {
    divide_qr(digits, BigInteger(10), quotient, remainder);
    if (remainder != 0) break;
    digits = quotient;
    ++exponent;
  }
  number.Negative = negative;
  number.Exponent = exponent;
  number.Places = -exponent;
  number.Small = digits < SmallLimit;
  if (number.Small) {
    const int64_t d = digits.convert_to<int64_t>();
    number.SmallDigits = negative ? -d : d;
    number.Digits = 0;
  } else {
    number.SmallDigits = 0;
    number.Digits = digits;
  }
}

}  // namespace

void ExactNumberOfDouble(double value, ExactNumber& number) {
  uint64_t bits;
  memcpy(&bits, &value, sizeof bits);
  const bool negative = (bits >> 63) != 0;
  const int biased = int((bits >> 52) & 0x7FF);
  uint64_t m = bits & ((uint64_t(1) << 52) - 1);
  int e = LeastExponent;
  if (biased != 0) {
    m |= uint64_t(1) << 52;
    e = biased - 1075;
  }
  if (m == 0) {
    SetDigits(number, false, 0, 0);
    return;
  }
  const int zeros = std::countr_zero(m);
  m >>= zeros;
  e += zeros;
  if (e >= 0) {
    SetDigits(number, negative, BigInteger(m) << e, 0);
  } else {
    SetDigits(number, negative, BigInteger(m) * pow(BigInteger(5), unsigned(-e)), e);
  }
}

double NearestDouble(const ExactNumber& number) {
  if (IsZero(number)) return 0.0;
  // |x| = numerator / denominator.
  BigInteger numerator = MagnitudeDigits(number), denominator = 1;
  if (number.Exponent >= 0) {
    numerator *= PowerOfTen(number.Exponent);
  } else {
    denominator = PowerOfTen(-number.Exponent);
  }
  // The quotient q of |x| x 2^s in [2^52, 2^53), or with s held at 1074 for
  // a subnormal, and the rest beside it.
  const int difference = int(msb(numerator)) - int(msb(denominator));  // |x| in [2^(d-1), 2^(d+1))
  BigInteger quotient, remainder, divisor;
  auto divide = [&](int shift) {
    BigInteger scaled = numerator;
    divisor = denominator;
    if (shift >= 0) {
      scaled <<= shift;
    } else {
      divisor <<= -shift;
    }
    divide_qr(scaled, divisor, quotient, remainder);
  };
  int shift = SignificandBits - difference;
  const bool subnormal = shift > -LeastExponent;
  if (subnormal) shift = -LeastExponent;
  divide(shift);
  if (!subnormal && msb(quotient) >= unsigned(SignificandBits)) divide(--shift);
  // Rounded to nearest, ties to even.
  const BigInteger twice = remainder * 2;
  if (twice > divisor || (twice == divisor && bit_test(quotient, 0))) ++quotient;
  uint64_t q = quotient.convert_to<uint64_t>();
  if (q == uint64_t(1) << SignificandBits) {
    q >>= 1;
    --shift;
  }
  // The bits themselves, so that no floating-point flag is raised.
  uint64_t bits;
  if (q >= uint64_t(1) << (SignificandBits - 1)) {
    const int biased = SignificandBits - 1 - shift + 1023;
    bits = biased >= 0x7FF ? uint64_t(0x7FF) << 52 : (uint64_t(biased) << 52) | (q & ((uint64_t(1) << 52) - 1));
  } else {
    bits = q;  // a subnormal: biased exponent 0
  }
  if (number.Negative) bits |= uint64_t(1) << 63;
  double value;
  memcpy(&value, &bits, sizeof value);
  return value;
}
