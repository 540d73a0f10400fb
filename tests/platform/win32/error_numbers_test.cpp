// The numbers of Windows' failures in the stop report: the system's own
// codes, a full storage as 101, and the table for the codes above 255 and
// for those that would read as numbers of the program's own.
#include <gtest/gtest.h>

#include "platform/win32/error_numbers.h"

namespace {

TEST(ErrorNumbersTest, GivesTheSystemsCodesAndMapsTheLargeOnes) {
  const struct {
    uint32_t Code;
    int Number;
  } cases[] = {
      {2, 2},       // file not found
      {3, 3},       // path not found
      {5, 5},       // access denied
      {32, 32},     // sharing violation
      {254, 254},   // the largest that is reported as it is
      // Codes that are numbers of the program's own get a code of the system.
      {100, 8},
      {101, 32},    // not the full storage
      {106, 21},    // not the invalid number
      {200, 31},    // not the division by zero
      {205, 31},
      {206, 3},     // a name too long: not the arithmetic underflow
      {207, 31},
      {215, 31},    // not the integer overflow
      {255, 31},    // not the break
      {267, 3},     // a folder name that is not valid
      {1921, 3},    // a loop of links
      {1224, 32},   // a mapped file
      {0, 31},      // a failure without a code
      {65535, 31},  // a code the table does not know
  };
  for (const auto& c : cases) EXPECT_EQ(ReportNumber(c.Code), c.Number) << c.Code;
}

TEST(ErrorNumbersTest, AFullStorageIs101InWritesOnly) {
  for (uint32_t full : {39u, 112u, 1295u}) {
    EXPECT_EQ(WriteReportNumber(full), 101) << full;
    EXPECT_NE(ReportNumber(full), 101) << full;
  }
  EXPECT_EQ(WriteReportNumber(5), 5);
}

}  // namespace
