// End to end: every message block of the run driver, given by parameters,
// byte for byte on the controlling terminal with its exit code; standard
// output stays empty and an existing output file is left as it was by every
// stop of the program's own.
#include <gtest/gtest.h>

#include "e2e/e2e_support.h"

namespace {

struct ParameterCase {
  std::vector<std::string> Args;
  std::string Console;
  bool Replaced;  // out.txt holds the totals afterwards (else it is untouched)
};

// a.txt and b.txt are a valid pair for two variables; out.txt exists, and
// so does the folder sub.
std::vector<RunEntry> PairWithOldOutput() {
  return {RegularFile("a.txt", Fixture("pair_first.txt")), RegularFile("b.txt", Fixture("pair_second.txt")),
          RegularFile("out.txt", OldOutput), Folder("sub")};
}

void RunParameterCases(const std::vector<ParameterCase>& cases) {
  for (const ParameterCase& c : cases) {
    SCOPED_TRACE(ArgsText(c.Args));
    RunPlan plan;
    plan.Args = c.Args;
    plan.Files = PairWithOldOutput();
    Expected expected;
    expected.Console = c.Console;
    expected.Files = {{"a.txt", Fixture("pair_first.txt")},
                      {"b.txt", Fixture("pair_second.txt")},
                      {"out.txt", c.Replaced ? Fixture("pair_total.txt") : OldOutput}};
    CheckRun(RunBimixD(plan), expected);
  }
}

TEST(ParameterMessages, CountThatIsNotANumberGivesBlockA) {
  RunParameterCases({
      {{"12x", "a.txt", "b.txt", "out.txt"}, BlockA("12x", 3), false},
      {{"abc", "a.txt", "b.txt", "out.txt"}, BlockA("abc", 1), false},
      {{"+", "a.txt", "b.txt", "out.txt"}, BlockA("+", 2), false},
      {{"$", "a.txt", "b.txt", "out.txt"}, BlockA("$", 2), false},
      {{"-$", "a.txt", "b.txt", "out.txt"}, BlockA("-$", 3), false},
      {{"99999999999", "a.txt", "b.txt", "out.txt"}, BlockA("99999999999", 10), false},
      {{"2147483648", "a.txt", "b.txt", "out.txt"}, BlockA("2147483648", 11), false},
      {{"$1G", "a.txt", "b.txt", "out.txt"}, BlockA("$1G", 3), false},
  });
}

TEST(ParameterMessages, CountOutOfRangeGivesBlockB) {
  RunParameterCases({
      {{"51", "a.txt", "b.txt", "out.txt"}, BlockB(51), false},
      {{"-1", "a.txt", "b.txt", "out.txt"}, BlockB(-1), false},
      {{"70000", "a.txt", "b.txt", "out.txt"}, BlockB(70000), false},
      {{"$FFFFFFFF", "a.txt", "b.txt", "out.txt"}, BlockB(-1), false},
      {{"-2147483648", "a.txt", "b.txt", "out.txt"}, BlockB(-2147483648L), false},
  });
}

TEST(ParameterMessages, MissingInputGivesBlockCForTheFirstThatFails) {
  RunParameterCases({
      {{"2", "none.txt", "b.txt", "out.txt"}, BlockC("none.txt"), false},
      {{"2", "a.txt", "none.txt", "out.txt"}, BlockC("none.txt"), false},
      // The second name is never tested when the first fails.
      {{"2", "first-missing", "second-missing", "out.txt"}, BlockC("first-missing"), false},
      // A folder that does not exist on the way, and a name that is a folder of a file.
      {{"2", "a.txt", "nowhere/b.txt", "out.txt"}, BlockC("nowhere/b.txt"), false},
      {{"2", "a.txt/b.txt", "b.txt", "out.txt"}, BlockC("a.txt/b.txt"), false},
      // A folder opens for reading on this system, but it is not a file.
      {{"2", "a.txt", "sub", "out.txt"}, BlockC("sub"), false},
  });
}

TEST(ParameterMessages, OverwriteQuestionAnsweredByParameterFive) {
  RunParameterCases({
      {{"2", "a.txt", "b.txt", "out.txt", "n"}, BlockD("out.txt") + Refused(), false},
      {{"2", "a.txt", "b.txt", "out.txt", "No"}, BlockD("out.txt") + Refused(), false},
      {{"2", "a.txt", "b.txt", "out.txt", "N"}, BlockD("out.txt") + Refused(), false},
      {{"2", "a.txt", "b.txt", "out.txt", "y"}, BlockD("out.txt") + Accepted(), true},
      {{"2", "a.txt", "b.txt", "out.txt", "Y"}, BlockD("out.txt") + Accepted(), true},
      {{"2", "a.txt", "b.txt", "out.txt", "x"}, BlockD("out.txt") + Accepted(), true},
      {{"2", "a.txt", "b.txt", "out.txt", "1"}, BlockD("out.txt") + Accepted(), true},
      {{"2", "a.txt", "b.txt", "out.txt", "yes-but-n"}, BlockD("out.txt") + Accepted(), true},
  });
}

TEST(ParameterMessages, CountsThatAreAcceptedRunToTheEnd) {
  RunParameterCases({
      {{"2", "a.txt", "b.txt", "out.txt", "y"}, BlockD("out.txt") + Accepted(), true},
      {{"+2", "a.txt", "b.txt", "out.txt", "y"}, BlockD("out.txt") + Accepted(), true},
      {{"$2", "a.txt", "b.txt", "out.txt", "y"}, BlockD("out.txt") + Accepted(), true},
      {{"$02", "a.txt", "b.txt", "out.txt", "y"}, BlockD("out.txt") + Accepted(), true},
  });
}

TEST(ParameterMessages, NewOutputFileIsWrittenWithoutAQuestion) {
  RunPlan plan;
  plan.Args = {"2", "a.txt", "b.txt", "new.txt", "n"};  // parameter 5 is not used: nothing is asked
  plan.Files = PairWithOldOutput();
  Expected expected;
  expected.Console = Finished;
  expected.Files = {{"a.txt", Fixture("pair_first.txt")},
                    {"b.txt", Fixture("pair_second.txt")},
                    {"out.txt", OldOutput},
                    {"new.txt", Fixture("pair_total.txt")}};
  CheckRun(RunBimixD(plan), expected);
}

}  // namespace

namespace {

// Outside a read the terminal's output processing is on (OPOST with ONLCR),
// and it turns every LF into CR LF by itself; inside a read the program
// writes CR LF.  Either way each line end reaches the terminal as one CR LF.
TEST(ParameterMessages, LineEndsReachTheTerminalAsOneCrLf) {
  RunPlan plan;
  plan.Args = {"2", "a.txt", "b.txt", "new.txt"};
  plan.Files = {RegularFile("a.txt", Fixture("pair_first.txt")), RegularFile("b.txt", Fixture("pair_second.txt"))};
  RunResult result = RunBimixD(plan);
  EXPECT_EQ(result.ConsoleRaw, "\r\nBimixD finished.\r\n") << Describe(result);
}

}  // namespace
