// The text of an exact value: the form chosen on the rounded value, one
// rounding with ties to even, the sign of the exact value, and the same
// rules for square roots decided by the exact half-way test.
#include <gtest/gtest.h>

#include "exact_support.h"

namespace {

ExactValue Quotient(const char* numerator, const char* denominator, bool negative = false) {
  return ExactValue{negative, false, BigInteger(numerator), BigInteger(denominator)};
}

ExactValue Root(const char* numerator, const char* denominator) {
  return ExactValue{false, true, BigInteger(numerator), BigInteger(denominator)};
}

TEST(ExactTextTest, WritesQuotientsRoundedOnceWithTiesToEven) {
  const struct {
    ExactValue Value;
    int Decimals;
    const char* Text;
  } cases[] = {
      {Quotient("0", "1"), 10, "0.0000000000"},
      {Quotient("1", "8"), 10, "0.1250000000"},
      {Quotient("1", "8"), 2, "0.12"},   // a tie: to the even 12
      {Quotient("3", "8"), 2, "0.38"},   // a tie: to the even 38
      {Quotient("1", "2048"), 10, "0.0004882812"},  // 0.00048828125, a tie
      {Quotient("1", "2048", true), 10, "-0.0004882812"},
      {Quotient("4", "100000000000", true), 10, "-0.0000000000"},  // the sign of the exact value
      {Quotient("5", "100000000000"), 10, "0.0000000000"},         // a tie at 0: to the even 0
      {Quotient("51", "1000000000000"), 10, "0.0000000001"},
      {Quotient("2", "3"), 10, "0.6666666667"},
      {Quotient("2", "3"), 26, "0.66666666666666666666666667"},
      {Quotient("123456789123456789123", "1000"), 10, "123456789123456789.1230000000"},
      {Quotient("1", "3", true), 1, "-0.3"},
      {Quotient("19", "2"), 1, "9.5"},
  };
  for (const auto& c : cases) EXPECT_EQ(TextOf(c.Value, c.Decimals), c.Text);
}

TEST(ExactTextTest, ChoosesTheScientificFormOnTheRoundedValue) {
  const std::string below = "999999999999999999999999999999999999";  // 10^36 - 1
  const struct {
    ExactValue Value;
    const char* Text;
  } cases[] = {
      {Quotient("1000000000000000000000000000000000000", "1"), " 1.00000000000000000E+0036"},
      {Quotient("1000000000000000000000000000000000000", "1", true), "-1.00000000000000000E+0036"},
      // Just below 10^36 but rounding up to it: the scientific form, which
      // keeps every text within one 64-byte token.
      {Quotient("99999999999999999999999999999999999999999999999", "100000000000"),
       " 1.00000000000000000E+0036"},
      {Quotient("99999999999999999999999999999999999999999999999", "100000000000", true),
       "-1.00000000000000000E+0036"},
      // Just below 10^36 and rounding below it: the fixed form.
      {Quotient("99999999999999999999999999999999999999999999994", "100000000000"),
       "999999999999999999999999999999999999.9999999999"},
      {Quotient(below.c_str(), "1"), "999999999999999999999999999999999999.0000000000"},
      // 18 significant digits, a tie to even, and a carry into the exponent.
      {Quotient("1000000000000000005", "1"), "1000000000000000005.0000000000"},
      {Quotient("12345678901234567850000000000000000000", "1"), " 1.23456789012345678E+0037"},
      {Quotient("12345678901234567750000000000000000000", "1"), " 1.23456789012345678E+0037"},
      {Quotient("99999999999999999950000000000000000000", "1"), " 1.00000000000000000E+0038"},
  };
  for (const auto& c : cases) EXPECT_EQ(TextOf(c.Value), c.Text);
  const std::string large = "25" + std::string(48, '0');  // 2.5 x 10^49
  EXPECT_EQ(TextOf(Quotient(large.c_str(), "1", true)), "-2.50000000000000000E+0049");
}

TEST(ExactTextTest, RoundsSquareRootsWithTheExactHalfWayTest) {
  const struct {
    ExactValue Value;
    int Decimals;
    const char* Text;
  } cases[] = {
      {Root("0", "1"), 10, "0.0000000000"},
      {Root("1", "4"), 10, "0.5000000000"},
      {Root("2", "1"), 10, "1.4142135624"},
      {Root("2", "1"), 26, "1.41421356237309504880168872"},
      {Root("225", "100"), 10, "1.5000000000"},
      {Root("225", "100"), 1, "1.5"},
      // sqrt = 1.5 x 10^-10 and 2.5 x 10^-10: ties at ten decimals, to even.
      {Root("225", "100" "0000000000" "0000000000"), 10, "0.0000000002"},
      {Root("625", "100" "0000000000" "0000000000"), 10, "0.0000000002"},
      // just above and below the tie
      {Root("226", "100" "0000000000" "0000000000"), 10, "0.0000000002"},
      {Root("224", "100" "0000000000" "0000000000"), 10, "0.0000000001"},
      // a root of 10^36 exactly and of just below it
      {Root("1" "000000000000000000000000000000000000" "000000000000000000000000000000000000", "1"), 10,
       " 1.00000000000000000E+0036"},
      {Root("999999999999999999999999999999999999" "999999999999999999999999999999999999", "1"), 10,
       " 1.00000000000000000E+0036"},
  };
  for (const auto& c : cases) EXPECT_EQ(TextOf(c.Value, c.Decimals), c.Text);
}

}  // namespace
