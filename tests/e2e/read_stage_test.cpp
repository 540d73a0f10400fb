// End to end: how whole runs read the two sample files.  The numbers of the
// first file of the valid pair are laid out in many ways; a layout that keeps
// them all gives the pair's totals, one that ends the data early gives the
// "Not enough elements" report, a malformed number the stop report.  Every
// run first accepts the overwrite question for an existing out.txt, which a
// stop must leave as it was.
#include <gtest/gtest.h>

#include "e2e/e2e_support.h"

namespace {

// The elements of pair_first.txt, in order (two variables: 2 + 2 + 4 + 1).
const std::vector<std::string> FirstElements = {
    "0.02", "9.5277656204120", ".0849820561744", "8.6585159841771e-1", "+1", "-3.8e-2", "-0.30226", "1e0", "10"};

// The elements from..to-1 of the first file, each followed by separator.
std::string Elements(size_t from, size_t to, const std::string& separator) {
  std::string text;
  for (size_t i = from; i < to; ++i) text += FirstElements[i] + separator;
  return text;
}

// The file in the layout that totals files have: means, deviations, the
// two correlation lines, the size, each line ended by CR LF.
std::string Lines(size_t upTo = 9) {
  static const size_t lineStarts[] = {0, 2, 4, 6, 8, 9};
  std::string text;
  for (size_t line = 0; line + 1 < std::size(lineStarts) && lineStarts[line] < upTo; ++line) {
    size_t end = std::min(lineStarts[line + 1], upTo);
    for (size_t i = lineStarts[line]; i < end; ++i) text += (i == lineStarts[line] ? "" : " ") + FirstElements[i];
    text += "\r\n";
  }
  return text;
}

enum class Outcome { Totals, NotEnoughInFirst, NotEnoughInSecond, Stop };

struct ReadCase {
  const char* What;
  std::string First;
  std::string Second;  // empty: the pair's own second file
  Outcome Result;
  int Report = 0;  // the stop's number, for Outcome::Stop
};

void RunReadCases(const std::vector<ReadCase>& cases) {
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.What);
    const std::string second = c.Second.empty() ? Fixture("pair_second.txt") : c.Second;
    RunPlan plan;
    plan.Args = {"2", "a.txt", "b.txt", "out.txt", "y"};
    plan.Files = {RegularFile("a.txt", c.First), RegularFile("b.txt", second), RegularFile("out.txt", OldOutput)};
    Expected expected;
    expected.Files = {{"a.txt", c.First}, {"b.txt", second}, {"out.txt", OldOutput}};
    expected.Console = BlockD("out.txt") + "\n";
    switch (c.Result) {
      case Outcome::Totals:
        expected.Console += Finished;
        expected.Files["out.txt"] = Fixture("pair_total.txt");
        break;
      case Outcome::NotEnoughInFirst:
        expected.Console += NotEnough("a.txt");
        break;
      case Outcome::NotEnoughInSecond:
        expected.Console += NotEnough("b.txt");
        break;
      case Outcome::Stop:
        expected.Exit = c.Report;
        expected.Report = c.Report;
        break;
    }
    CheckRun(RunBimixD(plan), expected);
  }
}

TEST(ReadStage, LayoutsThatHoldEveryElementAreReadInFull) {
  RunReadCases({
      {"the layout of a totals file", Lines(), "", Outcome::Totals},
      {"one element per line", Elements(0, 9, "\r\n"), "", Outcome::Totals},
      {"all on one line without a line end", Elements(0, 9, " "), "", Outcome::Totals},
      {"lone CR line ends", Elements(0, 9, "\r"), "", Outcome::Totals},
      // A lone LF is only a separator, so its empty lines are separators too.
      {"LF line ends with empty lines", "0.02 9.5277656204120\n\n.0849820561744 8.6585159841771e-1\n\n\n" +
                                            Elements(4, 9, "\n"),
       "", Outcome::Totals},
      {"tabs, leading blanks and control bytes", "\t 0.02\t9.5277656204120 \x01\x1f.0849820561744\r\n\t" +
                                                     Elements(3, 9, "\x0b"),
       "", Outcome::Totals},
      // After a line that ends in a blank, an empty line is a separator.
      {"an empty line after a line ending in a blank", Elements(0, 2, " ") + "\r\n\r\n" + Elements(2, 9, " "), "",
       Outcome::Totals},
      {"one empty line at the start", "\r\n" + Lines(), "", Outcome::Totals},
      {"anything after the size", Lines() + "1,5 junk \x1a more", "", Outcome::Totals},
      {"elements beyond the size", Lines() + Lines(), "", Outcome::Totals},
  });
}

TEST(ReadStage, DataThatEndsEarlyIsReportedForTheFileThatRanOut) {
  RunReadCases({
      {"an empty line after a line ending in a number",
       "0.02 9.5277656204120\r\n\r\n" + Elements(2, 9, " "), "", Outcome::NotEnoughInFirst},
      {"two empty lines at the start", "\r\n\r\n" + Lines(), "", Outcome::NotEnoughInFirst},
      {"byte 26 in the middle", Lines(3) + "\x1a" + Elements(3, 9, " "), "", Outcome::NotEnoughInFirst},
      {"the size missing, a blank at the end", Elements(0, 8, " "), "", Outcome::NotEnoughInFirst},
      {"the size missing, a line end at the end", Lines(8), "", Outcome::NotEnoughInFirst},
      {"an empty file", "", "", Outcome::NotEnoughInFirst},
      {"only separators", " \r\n\t\n \x01", "", Outcome::NotEnoughInFirst},
      {"the second file one element short", Lines(), Lines(8), Outcome::NotEnoughInSecond},
      {"the second file's size behind byte 26", Lines(), Lines(8) + "\x1a" + "10\r\n", Outcome::NotEnoughInSecond},
      // Both run out at the same element: the first is named.
      {"both short at once", Lines(5), Lines(5), Outcome::NotEnoughInFirst},
      {"a totals file for no variables", "\r\n\r\n 0\r\n", "", Outcome::NotEnoughInFirst},
  });
}

TEST(ReadStage, MalformedOrHugeNumbersStopTheRun) {
  RunReadCases({
      {"a comma in the first file", Lines(2) + "1,5 2\r\n" + Elements(4, 9, " "), "", Outcome::Stop, 106},
      {"a second point in the second file", Lines(), "1 2\r\n3 4\r\n1 1.2.3\r\n0 1\r\n10\r\n", Outcome::Stop, 106},
      {"an exponent without digits", "1E " + Elements(1, 9, " "), "", Outcome::Stop, 106},
      {"an exponent beyond 4998", "1E4999 " + Elements(1, 9, " "), "", Outcome::Stop, 106},
      {"beyond the range of a stored real", "1E400 " + Elements(1, 9, " "), "", Outcome::Stop, 205},
      // Both files are checked before either is read: the second file's end
      // is found before the first file's malformed number is read ...
      {"short second file checked before a malformed first", Elements(0, 2, " ") + "x1 " + Elements(3, 9, " "),
       "1 2", Outcome::NotEnoughInSecond},
      // ... but a malformed number at an earlier element stops the run first.
      {"malformed first before the second runs out", "0.02 x1 " + Elements(2, 9, " "), "1 2", Outcome::Stop, 106},
  });
}

}  // namespace
