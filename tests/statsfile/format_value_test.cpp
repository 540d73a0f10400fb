// The ten-decimal text of a value.  Values are given as the Real6 bytes they
// are stored in; the texts come from the written rules (and the exact model in
// tests/tools/extended_model.py where they are not in the rules themselves).
#include <gtest/gtest.h>

#include <string>

#include "pooling/float_env.h"
#include "statsfile/format_value.h"
#include "test_support.h"

namespace {

// Checks the exact text FormatValue gives for chosen values. Apart from the plain 1 of the last
// test, a case starts as six Real6 bytes in hex, is widened to Extended and formatted by the
// helper Text, so the expected digits are those of the stored value, not of the decimal it was
// made from. The fixture sets up the floating-point environment before each test; afterwards it
// checks for faults and that the control word is still RunControlWord.
class FormatValueTest : public ::testing::Test {
 protected:
  void SetUp() override { InitFloatEnvironment(); }
  void TearDown() override {
    CheckFloatFaults();
    EXPECT_EQ(CurrentControlWord(), RunControlWord);
  }
};

std::string Text(Extended value) {
  // Has to hold the longest text tested below, 48 characters: a sign, 36 digits, the point and ten
  // decimals.
  char text[MaxValueTextLength];
  return std::string(text, FormatValue(value, text));
}

// The first byte is the exponent, with 81 for 2^0, and the top bit of the last byte is the sign.
// So 84 with 48 at the end is 8 * 1.5625 = 12.5, and C8 in place of 48 makes it -12.5.
TEST_F(FormatValueTest, WritesTheExamplesOfTheFormat) {
  const struct {
    const char* What;
    const char* Bytes;
    const char* Text;
  } cases[] = {
      {"zero", "000000000000", "0.0000000000"},
      {"one", "810000000000", "1.0000000000"},
      {"0.125", "7E0000000000", "0.1250000000"},
      {"-1", "810000000080", "-1.0000000000"},
      {"-0.4321", "7F3411363CDD", "-0.4321000000"},
      {"12.5", "840000000048", "12.5000000000"},
      {"-12.5", "8400000000C8", "-12.5000000000"},
      {"1234.5678", "8BE86A2B521A", "1234.5678000003"},
      {"123456789.123", "9BF0A3A2796B", "123456789.1230468750"},
      {"-2.5e37", "FDB550997696", "-2.49999999999979547E+0037"},
  };
  for (const auto& c : cases) EXPECT_EQ(Text(Real6ToExtended(Real6FromHex(c.Bytes))), c.Text) << c.What;
}

// 2^-11 is 0.00048828125, a tie at the tenth decimal, and goes up to ...813 where rounding to even
// would give ...812. The bytes for 9.99999999995 hold 10 - 3 * 2^-36, about 9.999999999956, so the
// carry runs through all the nines and adds a digit.
TEST_F(FormatValueTest, RoundsHalfAwayFromZeroJudgedOnTheDigits) {
  const struct {
    const char* What;
    const char* Bytes;
    const char* Text;
  } cases[] = {
      {"2^-11, exactly half-way", "760000000000", "0.0004882813"},
      {"-2^-11 likewise, not to the even neighbour", "760000000080", "-0.0004882813"},
      {"-4.9e-11 keeps its sign", "5E726E1881D7", "-0.0000000000"},
      {"the smallest negative value", "010000000080", "-0.0000000000"},
      {"the smallest positive value", "010000000000", "0.0000000000"},
      {"1e-11", "5CCB0BFFEB2F", "0.0000000000"},
      {"just above 5e-11", "5EBECEFEE65B", "0.0000000001"},
      {"99.9999999999 fits the field", "87FFFFFFFF47", "99.9999999999"},
      {"-9.9999999999 fits it too", "84F9FFFFFF9F", "-9.9999999999"},
      {"9.99999999995 carries into a new digit", "84FDFFFFFF1F", "10.0000000000"},
      {"0.5", "800000000000", "0.5000000000"},
  };
  for (const auto& c : cases) EXPECT_EQ(Text(Real6ToExtended(Real6FromHex(c.Bytes))), c.Text) << c.What;
}

// Just above 10^8 the value is 100000000.000244140625. Nine digits before the point leave nine for
// the decimals, .000244141, and the tenth is written as 0.
TEST_F(FormatValueTest, WritesPlacesBeyondEighteenDigitsAsZeros) {
  const struct {
    const char* What;
    const char* Bytes;
    const char* Text;
  } cases[] = {
      {"8850449.779373169", "9885C7110C07", "8850449.7793731689"},
      {"12345678 + 2^-10", "9840004E613C", "12345678.0009765625"},
      {"just below 10^8: eighteen places", "9BFFFF1FBC3E", "99999999.9998779297"},
      {"10^8", "9B000020BC3E", "100000000.0000000000"},
      {"just above 10^8: the nineteenth place is 0", "9B020020BC3E", "100000000.0002441410"},
      {"123456789012", "A5A0D0C8F465", "123456789012.0000000000"},
      {"the Real6 nearest 10^36 lies below it", "F8C97BCE9740",
       "999999999999966543000000000000000000.0000000000"},
      {"and its negative", "F8C97BCE97C0", "-999999999999966543000000000000000000.0000000000"},
  };
  for (const auto& c : cases) EXPECT_EQ(Text(Real6ToExtended(Real6FromHex(c.Bytes))), c.Text) << c.What;
}

// A positive value has a blank in the place of the sign, so both signs give 26 characters.
TEST_F(FormatValueTest, WritesTheScientificFormFromTenToThe36) {
  EXPECT_EQ(Text(Real6ToExtended(Real6FromHex("F90000000000"))), " 1.32922799578491587E+0036");  // 2^120
  EXPECT_EQ(Text(Real6ToExtended(Real6FromHex("FFFFFFFFFF7F"))), " 1.70141183460314489E+0038");  // largest
  EXPECT_EQ(Text(Real6ToExtended(Real6FromHex("FFFFFFFFFFFF"))), "-1.70141183460314489E+0038");
  EXPECT_EQ(Text(Real6ToExtended(Real6FromHex("F90000000000"))).size(), 26u);
}

TEST_F(FormatValueTest, TheExactOneOfTheDiagonal) { EXPECT_EQ(Text(1), "1.0000000000"); }

}  // namespace
