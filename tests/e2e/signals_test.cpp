// End to end: signals that reach the program while it waits for an input
// file (a FIFO whose writer has not come, or has stopped sending) after the
// dialogue has used the terminal.  SIGINT is a break ("^C", exit code 255);
// SIGTERM, SIGHUP and SIGQUIT end the program by that signal.  Either way the
// terminal is left as it was found and the folder as it was: the existing
// output file with its content and mode, and no other file.  (Signals at the
// prompts are in dialogue_test.cpp.)
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>

#include "e2e/e2e_support.h"

namespace {

struct Waiting {
  const char* What;
  std::vector<Feed> Feeds;
  Step Until;
};

TEST(SignalsWhileReading, EndTheRunAndLeaveTerminalAndOutputAsTheyWere) {
  const Waiting waits[] = {
      {"no writer has opened the FIFO", {}, AwaitOpen()},
      // Two elements came; the third is waited for.
      {"the writer stopped sending", {{.Path = "a.txt", .Bytes = "0.02 9.5277656204120 ", .Hold = true}},
       AwaitRead("a.txt")},
  };
  for (const Waiting& wait : waits) {
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
      SCOPED_TRACE(std::string(wait.What) + ", " + strsignal(signal));
      RunPlan plan;
      plan.Args = {"2", "a.txt", "b.txt", "out.txt"};
      plan.Files = {Fifo("a.txt"), RegularFile("b.txt", Fixture("pair_second.txt")),
                    RegularFile("out.txt", OldOutput, 0640)};
      plan.Feeds = wait.Feeds;
      plan.Steps = {Expect("(Y/N) "), Type("y"), wait.Until, Kill(signal)};
      Expected expected;
      expected.Console = BlockD("out.txt") + "\n";
      if (signal == SIGINT) {
        expected.Exit = 255;
        expected.Console += "^C\n";
      } else {
        expected.Signal = signal;
      }
      expected.Files = {{"b.txt", Fixture("pair_second.txt")}, {"out.txt", OldOutput}};
      RunResult result = RunBimixD(plan);
      CheckRun(result, expected);
      EXPECT_EQ(result.Modes["out.txt"], 0640u);
    }
  }
}

// The break signal while a FIFO named as the output waits for its reader
// ends the run as a break, as for an input FIFO.
TEST(SignalsWhileWriting, BreakWhileTheOutputFifoWaitsForAReader) {
  RunPlan plan;
  plan.Args = {"2", "a.txt", "b.txt", "out.fifo", "y"};
  plan.Files = {RegularFile("a.txt", Fixture("pair_first.txt")), RegularFile("b.txt", Fixture("pair_second.txt")),
                Fifo("out.fifo")};
  plan.Steps = {Expect("(Y/N) "), AwaitOpen(), Kill(SIGINT)};
  Expected expected;
  expected.Exit = 255;
  expected.Console = BlockD("out.fifo") + "\n^C\n";
  expected.Files = {{"a.txt", Fixture("pair_first.txt")}, {"b.txt", Fixture("pair_second.txt")}};
  CheckRun(RunBimixD(plan), expected);
}

// With SIGXFSZ at its default action where the run starts, a write of the
// temporary file past the limit on file sizes is still the failed write's
// stop (EFBIG), with the temporary file removed and the earlier file kept.
TEST(SignalsWhileWriting, FileSizeLimitLeavesNoTemporaryFile) {
  RunPlan plan;
  plan.Args = {"50", "a.txt", "b.txt", "out.txt", "y"};
  plan.Files = {RegularFile("a.txt", Fixture("wide_first.txt")), RegularFile("b.txt", Fixture("wide_second.txt")),
                RegularFile("out.txt", OldOutput, 0640)};
  plan.FileSizeLimit = 3 * 4096 + 100;
  plan.KeepFileSizeSignal = true;
  Expected expected;
  expected.Exit = EFBIG;
  expected.Report = EFBIG;
  expected.Console = BlockD("out.txt") + "\n";
  expected.Files = {{"a.txt", Fixture("wide_first.txt")}, {"b.txt", Fixture("wide_second.txt")},
                    {"out.txt", OldOutput}};
  CheckRun(RunBimixD(plan), expected);
}

}  // namespace
