// The numbers of Windows' failures in the stop report: the system's own
// codes, a full storage as 101, and the table for the codes above 255.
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
      {255, 255},   // the largest that fits as it is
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
