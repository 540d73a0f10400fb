// The exact value of a scanned token: digits without leading or trailing
// zeros, the exponent, and the machine integer beside the big one.
#include <gtest/gtest.h>

#include "exact_support.h"

namespace {

TEST(ExactNumberTest, TakesTheValueTheTextDenotes) {
  const struct {
    const char* Text;
    bool Negative;
    const char* Digits;
    int Exponent;
    bool Small;
  } cases[] = {
      {"0", false, "0", 0, true},
      {"-0.000", false, "0", 0, true},
      {".", false, "0", 0, true},
      {"+.5", false, "5", -1, true},
      {"1.5e2", false, "15", 1, true},
      {"150", false, "15", 1, true},
      {"-0.0001", true, "1", -4, true},
      {"1E$10", false, "1", 16, true},
      {"1E-$A", false, "1", -10, true},
      {"1E4998", false, "1", 4998, true},
      {"1E-400", false, "1", -400, true},  // not narrowed to zero
      {"123456789012345678", false, "123456789012345678", 0, true},
      {"1234567890123456789", false, "1234567890123456789", 0, false},
      {"-0.00000000001234567890123456789000", true, "1234567890123456789", -29, false},
      {"100.5", false, "1005", -1, true},
  };
  for (const auto& c : cases) {
    const ExactNumber number = NumberOf(c.Text);
    EXPECT_EQ(number.Negative, c.Negative) << c.Text;
    EXPECT_EQ(MagnitudeDigits(number), BigInteger(c.Digits)) << c.Text;
    EXPECT_EQ(number.Exponent, c.Exponent) << c.Text;
    EXPECT_EQ(number.Small, c.Small) << c.Text;
    EXPECT_EQ(SignedDigits(number), c.Negative ? BigInteger(-BigInteger(c.Digits)) : BigInteger(c.Digits));
  }
}

TEST(ExactNumberTest, KnowsWhereTheExtendedRangeEnds) {
  // The reader refuses what overflows its extended value; the exact reader
  // asks the same question of the same scan.
  const struct {
    const char* Text;
    bool Fits;
  } cases[] = {{"1E4932", true}, {"1.18E4932", true}, {"1.19E4932", false}, {"99E4931", false},
               {"1E4998", false}, {"0.0001E4935", true}, {"1E-4998", true}};
  for (const auto& c : cases) {
    NumberParts parts;
    ASSERT_TRUE(ScanNumberToken(reinterpret_cast<const uint8_t*>(c.Text), strlen(c.Text), &parts)) << c.Text;
    EXPECT_EQ(NumberFitsExtended(parts), c.Fits) << c.Text;
    Extended value;
    EXPECT_EQ(NumberValue(parts, &value), c.Fits) << c.Text;
  }
}

}  // namespace
