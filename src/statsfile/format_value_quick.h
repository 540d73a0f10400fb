// FormatValue for the values a total file mostly holds, in integer
// arithmetic on the bits of the Real6: a nonzero value whose decimal exponent
// estimate E lies within -10..16, so that the scaling factor 10^(17 - E) of
// FormatValue is an exact power of ten (10^1 .. 10^27).  For those the 80-bit
// product, its rounding to an integer, the division by ten, and the rounding
// at the tenth decimal are each reproduced exactly on integers; the tests
// compare the two routines text for text.  Inline: the writer calls it for
// every field.
//
// The steps of FormatValue, each on integers:
//
//   estimate  E = floor(b * 19728 / 65536) from the binary exponent b, as there
//   scale     |x| * 10^p with p = 17 - E in 1..27: |x| is m * 2^(b - 39) with
//             its 40-bit significand m, and 10^p = 5^p * 2^p exactly, so the
//             exact product is m * 5^p * 2^(b - 39 + p); the unit rounds it to
//             64 significant bits, to nearest with ties to even
//   integer   that product rounded to an integer, ties to even (frndint)
//   10^18     an integer of 10^18 or more is divided by ten and rounded again:
//             the unit's quotient keeps at least four bits below the point
//             (the integer is below 10^19 < 2^64), so rounding it to 64 bits
//             never moves it across or onto a half, and the result is the
//             exact quotient rounded half to even
//   decimals  the 18 digits rounded half away from zero at the tenth decimal
//             give the value in units of 10^-10; a carry out of the first
//             digit is the same number written with one digit more
//
// An expansion with a leading zero digit (an estimate one too high) is left
// to FormatValue.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "pooling/real6.h"
#include "pooling/real6_quick.h"

// Bytes are loaded and stored several at once, the first in the lowest: a
// little-endian order, which FastPathsBuilt requires (runtime/fast_paths.h).

namespace format_value_quick {

constexpr uint64_t PowersOfTen[19] = {1ULL,
                                      10ULL,
                                      100ULL,
                                      1000ULL,
                                      10000ULL,
                                      100000ULL,
                                      1000000ULL,
                                      10000000ULL,
                                      100000000ULL,
                                      1000000000ULL,
                                      10000000000ULL,
                                      100000000000ULL,
                                      1000000000000ULL,
                                      10000000000000ULL,
                                      100000000000000ULL,
                                      1000000000000000ULL,
                                      10000000000000000ULL,
                                      100000000000000000ULL,
                                      1000000000000000000ULL};

constexpr uint64_t PowerOfFive(int p) {
  uint64_t value = 1;
  for (int i = 0; i < p; ++i) value *= 5;
  return value;
}

constexpr int LargestExactPower = 27;  // 5^27 < 2^63

struct FiveTable {
  uint64_t Values[LargestExactPower + 1];
};

constexpr FiveTable PowersOfFive = [] {
  FiveTable table{};
  for (int p = 0; p <= LargestExactPower; ++p) table.Values[p] = PowerOfFive(p);
  return table;
}();

constexpr char DigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// The eight decimal digits of value < 10^8 as eight characters, the first
// in the lowest byte: split into two halves of four digits, each half into
// two pairs (x / 100 is (x * 10486) >> 20 below 10^4), each pair into two
// digits (y / 10 is (y * 103) >> 10 below 100), all lanes at once.
inline uint64_t EightDigitCharacters(uint32_t value) {
  const uint64_t fours = (value / 10000) | (uint64_t(value % 10000) << 32);
  const uint64_t hundreds = ((fours * 10486) >> 20) & 0x0000007F0000007FULL;
  const uint64_t pairs = hundreds | ((fours - hundreds * 100) << 16);
  const uint64_t tens = ((pairs * 103) >> 10) & 0x000F000F000F000FULL;
  const uint64_t digits = tens | ((pairs - tens * 10) << 8);
  return digits + 0x3030303030303030ULL;
}

// Writes the ten decimal digits of value < 10^10 (leading zeros kept).
inline void WriteTenDigits(uint64_t value, char* out) {
  const unsigned high = unsigned(value / 100000000);
  out[0] = DigitPairs[2 * high];
  out[1] = DigitPairs[2 * high + 1];
  const uint64_t low = EightDigitCharacters(uint32_t(value % 100000000));
  memcpy(out + 2, &low, 8);
}

// Writes exactly count (1..18) decimal digits of value (leading zeros kept).
inline void WriteDigits(uint64_t value, int count, char* out) {
  for (char* at = out + count; at != out; value /= 10) *--at = char('0' + value % 10);
}

inline int DigitCount(uint64_t value) {
  int count = 1;
  while (count < 19 && value >= PowersOfTen[count]) ++count;
  return count;
}

// Rounds value / 2^drop (1 <= drop <= 63) to an integer, ties to even.
inline uint64_t ShiftRoundingToEven(uint64_t value, int drop) {
  const uint64_t rest = value & ((uint64_t(1) << drop) - 1);
  const uint64_t half = uint64_t(1) << (drop - 1);
  uint64_t kept = value >> drop;
  if (rest > half || (rest == half && (kept & 1) != 0)) ++kept;
  return kept;
}

}  // namespace format_value_quick

// Writes the text that FormatValue makes of the widened value, with blanks in
// front up to width (at most 16) characters, and gives the number of
// characters written; gives 0 (with out unspecified) for a value it does not
// cover, which FormatValue then formats.  out holds 16 + MaxValueTextLength
// bytes.
__attribute__((always_inline)) inline size_t FormatValueQuick(const Real6& value, char* out, size_t width) {
  using namespace format_value_quick;
  const uint64_t field = Real6Field(value);
  const int e = value.Bytes[0];
  if (e == 0) return 0;
  const uint64_t significand40 = (uint64_t(1) << 39) | (field & ((uint64_t(1) << 39) - 1));
  const int binaryExponent = e - 129;
  int exponent = (binaryExponent * 19728) >> 16;  // floor, also below zero
  const int power = 17 - exponent;
  if (power < 1 || power > LargestExactPower) return 0;

  // The product, rounded to 64 significant bits: significand * 2^scale.
  const unsigned __int128 exact = (unsigned __int128)significand40 * PowersOfFive.Values[power];
  uint64_t significand;
  int scale = binaryExponent - 39 + power;
  const uint64_t high = uint64_t(exact >> 64);
  if (high == 0) {
    significand = uint64_t(exact);  // exact in 64 bits
  } else {
    // drop (1..40) bits: the kept ones from both halves, the dropped ones from
    // the lower half alone.
    int drop = 64 - __builtin_clzll(high);
    const uint64_t low = uint64_t(exact);
    significand = (high << (64 - drop)) | (low >> drop);
    const uint64_t rest = low & ((uint64_t(1) << drop) - 1), half = uint64_t(1) << (drop - 1);
    if (rest > half || (rest == half && (significand & 1) != 0)) ++significand;
    if (significand == 0) {  // rounded up to 2^64
      significand = uint64_t(1) << 63;
      ++drop;
    }
    scale += drop;
  }

  // Rounded to an integer; it lies below 10^19 < 2^64.
  uint64_t integer;
  if (scale >= 0) {
    if (scale >= 64 || (significand >> (63 - scale)) > 1) return 0;
    integer = significand << scale;
  } else {
    if (scale <= -64) return 0;
    integer = ShiftRoundingToEven(significand, -scale);
  }
  if (integer >= PowersOfTen[18]) {
    uint64_t quotient = integer / 10;
    const uint64_t remainder = integer % 10;
    if (remainder > 5 || (remainder == 5 && (quotient & 1) != 0)) ++quotient;
    integer = quotient;
    ++exponent;
  }
  if (integer < PowersOfTen[17] || integer >= PowersOfTen[18]) return 0;

  // The text is the sign, the digits before the point, the point and ten
  // decimals: its length is known before it is written.
  const size_t sign = (field >> 39) != 0 ? 1 : 0;
  memset(out, ' ', 16);
  const int kept = exponent + 11;
  if (kept >= 18) {
    // All 18 digits: E + 1 before the point, the rest after it, then zeros.
    // They are written in place, and those after the point moved one on.
    const int before = exponent + 1;
    const size_t textLength = sign + size_t(before) + 11;
    size_t length = textLength < width ? width - textLength : 0;
    if (sign != 0) out[length++] = '-';
    char* const digits = out + length;
    WriteDigits(integer, 18, digits);
    memmove(digits + before + 1, digits + before, size_t(18 - before));
    digits[before] = '.';
    length += 19;
    for (int k = 18; k < before + 10; ++k) out[length++] = '0';
    return length;
  }

  // The value in units of 10^-10, rounded half away from zero.
  const uint64_t unit = PowersOfTen[18 - kept];
  uint64_t units = integer / unit;
  if (integer % unit >= unit / 2) ++units;
  const uint64_t whole = units / PowersOfTen[10];
  const int wholeDigits = whole < 10 ? 1 : DigitCount(whole);
  const size_t textLength = sign + size_t(wholeDigits) + 11;
  size_t length = textLength < width ? width - textLength : 0;
  if (sign != 0) out[length++] = '-';
  if (whole < 10) {
    out[length++] = char('0' + whole);
  } else {
    WriteDigits(whole, wholeDigits, out + length);
    length += size_t(wholeDigits);
  }
  out[length++] = '.';
  WriteTenDigits(units % PowersOfTen[10], out + length);
  return length + 10;
}
