// The conversion of the count text: values and the positions of failures.
#include <gtest/gtest.h>

#include <cstring>

#include "driver/parse_count.h"

namespace {

TEST(ParseCountTest, ConvertsOrNamesThePositionWhereItStopped) {
  const struct {
    const char* Text;
    int32_t Value;
    int ErrorPos;
  } cases[] = {
      {"7", 7, 0},
      {"+7", 7, 0},
      {"-1", -1, 0},
      {"0", 0, 0},
      {"50", 50, 0},
      {"70000", 70000, 0},
      {"   12", 12, 0},  // leading blanks are skipped
      {"$1F", 31, 0},
      {"$1f", 31, 0},
      {"-$1", -1, 0},
      {"$FFFFFFFF", -1, 0},  // no range test after hexadecimal digits
      {"$7FFFFFFF", 2147483647, 0},
      {"2147483647", 2147483647, 0},
      {"-2147483648", -2147483647 - 1, 0},
      {"12x", 0, 3},
      {"abc", 0, 1},
      {"+", 0, 2},
      {"$", 0, 2},
      {"-$", 0, 3},
      {"", 0, 1},
      {"   ", 0, 4},
      {"99999999999", 0, 10},  // eleven nines: the tenth digit fails
      {"2147483648", 0, 11},   // beyond the range: just past the last digit
      {"-2147483649", 0, 12},
      {"268435456", 268435456, 0},
      {"2684354560", 0, 10},   // 268435456 before the tenth digit
      {"2684354559", 0, 11},   // accumulates, but lies beyond the range
      {"$100000000", 0, 10},   // the ninth digit would shift a bit out
      {"$1G", 0, 3},
      {"12 ", 0, 3},           // a trailing blank is a character left over
      {"+ 7", 0, 2},
      {"1.5", 0, 2},
      {"--1", 0, 2},
  };
  for (const auto& c : cases) {
    CountConversion result = ParseCount(c.Text, strlen(c.Text));
    EXPECT_EQ(result.Value, c.Value) << "'" << c.Text << "'";
    EXPECT_EQ(result.ErrorPos, c.ErrorPos) << "'" << c.Text << "'";
  }
}

}  // namespace
