// The one way a run ends: the report's text and its location.
#include <gtest/gtest.h>

#include <string>

#include "stop/stop.h"

namespace {

TEST(StopTest, FormatsTheReportWithFixedWidthFields) {
  char text[31];
  FormatStopReport(5, CodeLocation{0, 0x1A2B}, text);
  EXPECT_EQ(std::string(text, 31), "Runtime error 005 at 0000:1A2B.");
  FormatStopReport(207, CodeLocation{0xFFFF, 0xFFFF}, text);
  EXPECT_EQ(std::string(text, 31), "Runtime error 207 at FFFF:FFFF.");
}

TEST(StopTest, LocatesCodeRelativeToTheProgramsImage) {
  CodeLocation here = LocationOfAddress(reinterpret_cast<uintptr_t>(&FormatStopReport));
  // A test program's code lies within its first megabytes.
  EXPECT_LT(here.Segment, 0x0100);
}

}  // namespace
