// The number syntax and the value of a number.  The expected bit images were
// computed with the exact model in tests/tools/extended_model.py, which rounds
// every step of the written rules on exact fractions.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "pooling/float_env.h"
#include "statsfile/number_syntax.h"
#include "statsfile/powers_of_ten.h"
#include "test_support.h"

namespace {

class NumberSyntaxTest : public ::testing::Test {
 protected:
  void SetUp() override { InitFloatEnvironment(); }
  void TearDown() override {
    // The conversions must leave no fault behind and the run's word in force.
    CheckFloatFaults();
    EXPECT_EQ(CurrentControlWord(), RunControlWord);
  }
};

bool Convert(const char* token, Extended* value) {
  return ConvertNumberToken(reinterpret_cast<const uint8_t*>(token), strlen(token), value);
}

TEST_F(NumberSyntaxTest, BigPowersOfTenAreTheNearestExtendedValues) {
  const char* images[] = {"4019:BEBC200000000000", "4034:8E1BC9BF04000000", "4069:9DC5ADA82B70B59E",
                          "40D3:C2781F49FFCFA6D5", "41A8:93BA47C980E98CE0", "4351:AA7EEBFB9DF9DE8E",
                          "46A3:E319A0AEA60E91C7", "4D48:C976758681750C17", "5A92:9E8B3B5DC53D5DE5",
                          "7525:C46052028A20979B"};
  for (size_t k = 0; k < BigPowersOfTen.size(); ++k) EXPECT_EQ(BitsText(BigPowersOfTen[k]), images[k]) << k;
}

TEST_F(NumberSyntaxTest, ValuesFollowTheAccumulationAndTheScaling) {
  const struct {
    const char* Token;
    const char* Bits;
  } cases[] = {
      {"1.5e2", "4006:9600000000000000"},
      {"+.5", "3FFE:8000000000000000"},
      {".", "0000:0000000000000000"},  // a lone point is zero
      {"5.", "4001:A000000000000000"},
      {"1E$10", "4034:8E1BC9BF04000000"},  // 10^16
      {"1E-$A", "3FDD:DBE6FECEBDEDD5BF"},  // 10^-10
      {"0.1", "3FFB:CCCCCCCCCCCCCCCD"},
      {"-0.4321", "BFFD:DD3C36113404EA4B"},
      {"6.02214076e23", "404D:FF0C2E52BE28B98C"},
      {"-987654.321e-7", "BFFB:CA4587E6C22B031A"},
      {"123.456e-300", "3C21:A55AEEEDB832D997"},
      {"7.2e+1234", "5005:89E13268D410B3E7"},
      // More than 19 digits: the accumulation itself rounds.
      {"12345678901234567890123", "4048:A750AD939D9C5091"},
      {"3.14159265358979323846264338327950288", "4000:C90FDAA22168C236"},
      {"0.99999999999999999999999", "3FFF:8000000000000000"},
      {"98765432109876543210987654321098765432109876543210", "40A5:8727F64B446901D0"},
      // The constants at the ends of the table, and the pre-step beyond them.
      {"1e4096", "7525:C46052028A20979B"},
      {"1e-4096", "0AD8:A6DD04C8D2CE9FDE"},
      {"1E4097", "7528:F57866832CA8BD82"},
      {"1E-4097", "0AD5:857D9D6D7572197E"},
      {"9.999999999999999999999999999e4931", "7FFE:D72CB2A95C7EF6CC"},
      // Below the extended range: gradual underflow, then zero.
      {"2.5e-4950", "0000:0000000000000007"},
      {"1e-4951", "0000:0000000000000000"},
      {"1E-4998", "0000:0000000000000000"},
      {"1e-400", "3ACE:95FE7E07C91EFAF9"},  // stored later as zero
      // Any number of exponent digits.
      {"1e0000000000000000000000000000000000000000000000000000000000004", "400C:9C40000000000000"},
  };
  for (const auto& c : cases) {
    Extended value = -1;
    ASSERT_TRUE(Convert(c.Token, &value)) << c.Token;
    EXPECT_EQ(BitsText(value), c.Bits) << c.Token;
  }
}

#if !defined(BIMIX_EXTENDED_SOFTWARE)
// The library's long double is the unit's format only on the x87 backend.
TEST_F(NumberSyntaxTest, ExactCasesAgreeWithTheLibrary) {
  // Integers of up to 19 digits and powers of ten up to 10^27 are exact in
  // both; the library's own conversion serves as a second opinion there.
  const char* tokens[] = {"0",        "1",       "9223372036854775807", "1000000000000000000",
                          "1e27",     "1e-0",    "4503599627370497",    "123456789012345678",
                          "1E$1B",    "+42e+3",  "-7",                  "99999999999999999e2"};
  for (const char* token : tokens) {
    Extended value;
    ASSERT_TRUE(Convert(token, &value)) << token;
    std::string text = token;
    size_t dollar = text.find('$');
    if (dollar != std::string::npos) text = text.substr(0, dollar) + std::to_string(strtol(token + dollar + 1, nullptr, 16));
    EXPECT_EQ(BitsText(value), BitsText(Extended::OfNative(strtold(text.c_str(), nullptr)))) << token;
  }
}
#endif

TEST_F(NumberSyntaxTest, RefusesMalformedTokens) {
  const char* tokens[] = {
      "1,5", "1E", "1E+", "--1", "12abc", "1.2.3", "+", "-", "E5", "e", "1e5.5", "0x10",
      "1E$", "1E$G", "1E$-A", "1E-", "1 ", "1d5", "++1", "1.5e2e3", "$10", "1E4999", "1E-4999",
      "1E$1387",                                       // 4999
      "1E4933",                                        // beyond the extended range
      "1E$1386",                                       // 4998, but its value overflows
      "1e00000000000000000000000000000000000000005000",
  };
  for (const char* token : tokens) {
    Extended value = 12345;
    EXPECT_FALSE(Convert(token, &value)) << token;
    EXPECT_EQ(value, 12345) << token;
  }
  Extended value;
  EXPECT_FALSE(ConvertNumberToken(nullptr, 0, &value));
}

TEST_F(NumberSyntaxTest, AcceptsTheExponentLimits) {
  Extended value;
  EXPECT_TRUE(Convert("0E4998", &value));
  EXPECT_EQ(value, 0);
  EXPECT_TRUE(Convert("1E-4998", &value));
  EXPECT_TRUE(Convert("1e-$1386", &value));
  EXPECT_TRUE(Convert(".E5", &value));  // the point alone is a mantissa
  EXPECT_EQ(value, 0);
}

}  // namespace
