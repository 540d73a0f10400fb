// Integers as text.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "runtime/int_text.h"

namespace {

// Checks the integer formatters on exact texts, taking the length from the returned count or the
// fixed width, not from a terminating zero.
TEST(IntTextTest, WritesDecimalWithAsManyDigitsAsNeeded) {
  const struct {
    int64_t Value;
    const char* Text;
  } cases[] = {{0, "0"}, {7, "7"}, {-1, "-1"}, {70000, "70000"}, {65535, "65535"},
               {INT64_MIN, "-9223372036854775808"}, {INT64_MAX, "9223372036854775807"}};
  for (const auto& c : cases) {
    // The longest text, that of INT64_MIN, takes 20 characters: the sign and 19 digits.
    char text[21];
    EXPECT_EQ(std::string(text, FormatDecimal(c.Value, text)), c.Text);
  }
}

TEST(IntTextTest, WritesFixedWidthFieldsKeepingLeadingZeros) {
  // Sized exactly to the fields, with no room for a terminating zero.
  char hex[4], decimal[3];
  FormatHexFixed(0x2A4F, 4, hex);
  EXPECT_EQ(std::string(hex, 4), "2A4F");
  FormatHexFixed(0xB, 4, hex);
  EXPECT_EQ(std::string(hex, 4), "000B");
  FormatDecimalFixed(5, 3, decimal);
  EXPECT_EQ(std::string(decimal, 3), "005");
}

}  // namespace
