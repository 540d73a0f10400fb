// FormatValueQuick against FormatValue, text for text: a million seeded
// random Real6 values over every exponent and both signs, plus the values
// whose rounding is hardest (ties at the tenth decimal, carries through the
// nines, the ends of the exponent range the quick routine covers).
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <random>
#include <string>

#include "pooling/float_env.h"
#include "statsfile/format_value.h"
#include "statsfile/format_value_quick.h"
#include "test_support.h"

namespace {

// The quick routines load and store bytes in little-endian order; elsewhere
// the programs never call them.
constexpr bool LittleEndian = std::endian::native == std::endian::little;

// The quick text, or "" when the value is left to FormatValue; with the
// field's padding, that text must be the general one with blanks in front.
std::string QuickText(const Real6& value) {
  char text[16 + MaxValueTextLength];
  const std::string plain(text, FormatValueQuick(value, text, 0));
  const size_t padded = FormatValueQuick(value, text, 13);
  std::string expected = plain.size() < 13 ? std::string(13 - plain.size(), ' ') + plain : plain;
  EXPECT_EQ(std::string(text, padded), plain.empty() ? "" : expected) << HexOf(value);
  return plain;
}

std::string GeneralText(const Real6& value) {
  char text[MaxValueTextLength];
  return std::string(text, FormatValue(Real6ToExtended(value), text));
}

TEST(FormatValueQuickTest, AMillionValuesGiveTheTextOfFormatValueOrAreLeftToIt) {
  if (!LittleEndian) GTEST_SKIP() << "a big-endian processor runs the plain routines alone";
  InitFloatEnvironment();
  std::mt19937_64 random(1958);
  int covered = 0;
  for (int round = 0; round < 1000000; ++round) {
    Real6 stored;
    const uint64_t bits = random();
    for (int i = 0; i < 6; ++i) stored.Bytes[size_t(i)] = uint8_t(bits >> (8 * i));
    // Half the values from the exponents the quick routine covers and near
    // them, half from all of them.
    if (round % 2 == 0) stored.Bytes[0] = uint8_t(90 + random() % 100);
    // Fractions with few set bits make exact decimal ties.
    if (round % 5 == 0) {
      stored.Bytes[1] = stored.Bytes[2] = stored.Bytes[3] = 0;
      if (round % 10 == 0) stored.Bytes[4] = 0;
    }
    const std::string quick = QuickText(stored);
    if (quick.empty()) continue;
    ++covered;
    ASSERT_EQ(quick, GeneralText(stored)) << HexOf(stored);
  }
  CheckFloatFaults();
  EXPECT_GT(covered, 300000);
}

TEST(FormatValueQuickTest, TheHardCasesOfTheRounding) {
  if (!LittleEndian) GTEST_SKIP() << "a big-endian processor runs the plain routines alone";
  InitFloatEnvironment();
  const double cases[] = {
      1.0, -1.0, 0.125, 12.5, -12.5, 1234.5678, 123456789.123, std::ldexp(1.0, -11),
      -std::ldexp(1.0, -11), 9.99999999995, 99.99999999995, 0.99999999995, 0.999999999949,
      999999.99999999995, 5e-11, 6e-11, 1e-10, 1.5e-10, 9.9999999e7, 1e8, 1e16, 9.99e16,
      1e17, 1.7e38, 1e36, 0.3, 0.7, 0.05, 0.0005, 0.00049999999,
  };
  for (double x : cases) {
    // The values as a Real6 holds them, and their neighbours.
    Real6 stored = Narrowed(X(x));
    for (int step = -3; step <= 3; ++step) {
      Real6 near = stored;
      uint64_t field = 0;
      memcpy(&field, &near.Bytes[1], 5);
      field += uint64_t(int64_t(step));
      memcpy(&near.Bytes[1], &field, 5);
      const std::string quick = QuickText(near);
      if (!quick.empty()) {
        EXPECT_EQ(quick, GeneralText(near)) << HexOf(near);
      }
    }
  }
  // The exact 1 of the diagonal and the common correlations are covered.
  EXPECT_EQ(QuickText(Real6FromHex("810000000000")), "1.0000000000");
  EXPECT_EQ(QuickText(Narrowed(X(-0.4321))), "-0.4321000000");
  EXPECT_EQ(QuickText(Narrowed(X(1234.5678))), "1234.5678000003");
  // Zero, tiny values and the scientific form are left to FormatValue.
  EXPECT_EQ(QuickText(Real6{}), "");
  EXPECT_EQ(QuickText(Narrowed(X(4e-11))), "");
  EXPECT_EQ(QuickText(Narrowed(X(-2.5e37))), "");
  CheckFloatFaults();
}

}  // namespace
