// The one way a run ends, on POSIX: the exit steps in order, and the report
// on standard output.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <regex>
#include <string>

#include "posix_support.h"
#include "stop/stop.h"

namespace {

void Say(const char* text) {
  ssize_t ignored = write(STDOUT_FILENO, text, strlen(text));
  (void)ignored;
}

TEST(StopTest, RunsTheExitStepsNewestFirstAndThenReportsOnStandardOutput) {
  auto [output, code] = RunCapturingStandardOutput([] {
    AddExitStep([] { Say("older step\n"); });
    AddExitStep([] {
      Say(ErrorLocationSet() ? "newer step, in a stop\n" : "newer step, in a halt\n");
    });
    RunStop(106);
  });
  EXPECT_EQ(code, 106);
  EXPECT_TRUE(std::regex_match(output, std::regex("newer step, in a stop\nolder step\n"
                                                  "Runtime error 106 at [0-9A-F]{4}:[0-9A-F]{4}\\.\r\n")))
      << output;
}

TEST(StopTest, APlainHaltRunsTheStepsOnceAndWritesNoReport) {
  auto [output, code] = RunCapturingStandardOutput([] {
    // A step that itself halts must not run again.
    AddExitStep([] {
      Say("step\n");
      Halt(3);
    });
    Halt(255);
  });
  EXPECT_EQ(code, 3);
  EXPECT_EQ(output, "step\n");
}

}  // namespace
