// End to end: the totals file that whole runs write.  Its exact bytes (the
// documented example, no variables, the full capacity), where it goes (an
// input's name, a full device, standard output), how an existing file is
// replaced (through a temporary file and a rename, keeping permission bits
// and symbolic links, never leaving a stray or half-written file), and its
// numbers checked against statistics computed here from raw data, directly
// and after a round trip through a further run.
#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <regex>
#include <sstream>

#include "e2e/e2e_support.h"

namespace {

std::map<std::string, std::string> PairFiles() {
  return {{"a.txt", Fixture("pair_first.txt")}, {"b.txt", Fixture("pair_second.txt")}};
}

std::vector<RunEntry> Lay(const std::map<std::string, std::string>& files) {
  std::vector<RunEntry> entries;
  for (const auto& [name, bytes] : files) entries.push_back(RegularFile(name, bytes));
  return entries;
}

TEST(TotalsFile, DocumentedExampleOfTwoVariablesIs128Bytes) {
  // Two equal samples of 75: the pooled means and correlation are those of
  // each sample, and the pooled deviations are the samples' times
  // sqrt(148/149), so these deviations pool to 2.5 and 0.125.  The same file
  // is named as both inputs.
  const std::string sample =
      "1234.5678 -3.25\r\n"
      "2.50843172714142844572 0.12542158635707142229\r\n"
      "1 -0.4321\r\n"
      "-0.4321 1\r\n"
      "75\r\n";
  const std::string totals =
      " 1234.5678000003 -3.2500000000\r\n"
      "  2.5000000000  0.1250000000\r\n"
      "  1.0000000000 -0.4321000000\r\n"
      " -0.4321000000  1.0000000000\r\n"
      " 150\r\n";
  ASSERT_EQ(totals.size(), 128u);
  RunPlan plan;
  plan.Args = {"2", "s.txt", "s.txt", "t.txt"};
  plan.Files = {RegularFile("s.txt", sample)};
  Expected expected;
  expected.Console = Finished;
  expected.Files = {{"s.txt", sample}, {"t.txt", totals}};
  CheckRun(RunBimixD(plan), expected);
}

TEST(TotalsFile, NoVariablesGiveTwoEmptyLinesAndSizeZero) {
  RunPlan plan;
  plan.Args = {"0", "a.txt", "b.txt", "t.txt"};
  plan.Files = {RegularFile("a.txt", "5\r\n"), RegularFile("b.txt", "7")};
  Expected expected;
  expected.Console = Finished;
  expected.Files = {{"a.txt", "5\r\n"}, {"b.txt", "7"}, {"t.txt", "\r\n\r\n 0\r\n"}};
  CheckRun(RunBimixD(plan), expected);
}

TEST(TotalsFile, FullCapacityReplacingTheSecondInput) {
  RunPlan plan;
  plan.Args = {"50", "a.txt", "b.txt", "b.txt", "y"};
  plan.Files = {RegularFile("a.txt", Fixture("wide_first.txt")), RegularFile("b.txt", Fixture("wide_second.txt"))};
  Expected expected;
  expected.Console = BlockD("b.txt") + Accepted();
  expected.Files = {{"a.txt", Fixture("wide_first.txt")}, {"b.txt", Fixture("wide_total.txt")}};
  CheckRun(RunBimixD(plan), expected);
}

TEST(TotalsFile, OutputNamedAsTheFirstInputReplacesIt) {
  RunPlan plan;
  plan.Args = {"2", "a.txt", "b.txt", "a.txt", "y"};
  plan.Files = Lay(PairFiles());
  Expected expected;
  expected.Console = BlockD("a.txt") + Accepted();
  expected.Files = {{"a.txt", Fixture("pair_total.txt")}, {"b.txt", Fixture("pair_second.txt")}};
  CheckRun(RunBimixD(plan), expected);
}

TEST(TotalsFile, FullDeviceStopsWith101) {
  {
    SCOPED_TRACE("the full device as the output name");
    RunPlan plan;
    plan.Args = {"2", "a.txt", "b.txt", "/dev/full", "y"};
    plan.Files = Lay(PairFiles());
    Expected expected;
    expected.Exit = 101;
    expected.Report = 101;
    expected.Console = BlockD("/dev/full") + "\n";
    expected.Files = PairFiles();
    CheckRun(RunBimixD(plan), expected);
  }
  {
    // The stop report is lost on the full device too: only the exit code tells.
    SCOPED_TRACE("standard output on the full device, the empty output name typed");
    RunPlan plan;
    plan.Args = {"2", "a.txt", "b.txt"};
    plan.Files = Lay(PairFiles());
    plan.StdoutDevice = "/dev/full";
    plan.Steps = {Expect(OutputPrompt), Type("\r"), Expect("(Y/N) "), Type("y")};
    Expected expected;
    expected.Exit = 101;
    expected.Console = OutputPrompt + "\n" + BlockD("") + "\n";
    expected.Files = PairFiles();
    CheckRun(RunBimixD(plan), expected);
  }
}

struct StopCase {
  const char* What;
  std::vector<std::string> Args;
  std::map<std::string, std::string> Inputs;  // laid besides out.txt, and found again afterwards
  int Number;  // the run-time stop's number and exit code; 0: a stop without a report
  long FileSizeLimit = -1;
  std::optional<std::string> Console = {};  // default: the question and the line end after its answer
  int Exit = 0;    // without a report: the exit code
  int Signal = 0;  // the signal that ends the run instead
  std::vector<Step> Steps = {};
  std::vector<RunEntry> More = {};  // laid besides the inputs, not found afterwards
  bool Unprivileged = false;
  unsigned Mode = 0640;  // of out.txt
};

// out.txt exists, with its own mode, before every one of these runs, and is
// byte-identical afterwards with the same mode; nothing else is left behind.
// (Signals during a read: signals_test.cpp; a full file system: below.)
TEST(TotalsFile, EveryStopLeavesTheOldFileAndNoStrayFile) {
  const std::string wideFirst = Fixture("wide_first.txt");
  const std::string wideSecond = Fixture("wide_second.txt");
  const std::map<std::string, std::string> pair = PairFiles();
  const std::string question = BlockD("out.txt");
  const std::vector<StopCase> cases = {
      {"malformed number", {"1", "a.txt", "b.txt", "out.txt", "y"}, {{"a.txt", "5 2 1 1,0"}, {"b.txt", "5 2 1 9"}}, 106},
      {"number too large to store", {"1", "a.txt", "b.txt", "out.txt", "y"},
       {{"a.txt", "5 2 1 1e39"}, {"b.txt", "5 2 1 9"}}, 205},
      {"second sample of size 0 with a deviation", {"1", "a.txt", "b.txt", "out.txt", "y"},
       {{"a.txt", "5 2 1 10"}, {"b.txt", "5 2 1 0"}}, 200},
      {"second sample of size 0 without a deviation", {"1", "a.txt", "b.txt", "out.txt", "y"},
       {{"a.txt", "5 2 1 10"}, {"b.txt", "5 0 1 0"}}, 207},
      // Sizes whose sum exceeds 65535: refused before any pair is pooled.
      {"a total sample size beyond 65535", {"2", "a.txt", "b.txt", "out.txt", "y"},
       {{"a.txt", "1 2 3 4 1 0.5 0.5 1 40000"}, {"b.txt", "2 1 3 1 1 0.2 0.2 1 30000"}}, 215},
      {"a total of 65536, which wraps to 0", {"1", "a.txt", "b.txt", "out.txt", "y"},
       {{"a.txt", "0 2 1 65535"}, {"b.txt", "0 1 1 1"}}, 215},
      // The limit on file sizes makes the third write of the temporary file fail (EFBIG).
      {"a write of the temporary file fails", {"50", "a.txt", "b.txt", "out.txt", "y"},
       {{"a.txt", wideFirst}, {"b.txt", wideSecond}}, EFBIG, 3 * 4096 + 100},
      {.What = "count not a number", .Args = {"2x", "a.txt", "b.txt", "out.txt", "y"}, .Inputs = pair, .Number = 0,
       .Console = BlockA("2x", 2)},
      {.What = "count too large", .Args = {"51", "a.txt", "b.txt", "out.txt", "y"}, .Inputs = pair, .Number = 0,
       .Console = BlockB(51)},
      {.What = "input missing", .Args = {"2", "a.txt", "none.txt", "out.txt", "y"}, .Inputs = pair, .Number = 0,
       .Console = BlockC("none.txt")},
      {.What = "overwrite refused", .Args = {"2", "a.txt", "b.txt", "out.txt", "n"}, .Inputs = pair, .Number = 0,
       .Console = question + Refused()},
      {.What = "not enough elements", .Args = {"2", "a.txt", "b.txt", "out.txt", "y"},
       .Inputs = {{"a.txt", "1 2 3"}, {"b.txt", Fixture("pair_second.txt")}}, .Number = 0,
       .Console = question + "\n" + NotEnough("a.txt")},
      {.What = "input removed after its test", .Args = {"2", "a.txt", "b.txt", "out.txt"},
       .Inputs = {{"b.txt", Fixture("pair_second.txt")}}, .Number = ENOENT,
       .Steps = {Expect("(Y/N) "), Act([](const std::string& runDir) { std::remove((runDir + "/a.txt").c_str()); }),
                 Type("y")},
       .More = {RegularFile("a.txt", Fixture("pair_first.txt"))}},
      {.What = "out.txt read-only for an ordinary user", .Args = {"2", "a.txt", "b.txt", "out.txt", "y"},
       .Inputs = pair, .Number = EACCES, .Console = BlockD("out.txt", UnprivilegedProgramPath()) + "\n",
       .Unprivileged = true, .Mode = 0440},
      {.What = "Ctrl-C at the question", .Args = {"2", "a.txt", "b.txt", "out.txt"}, .Inputs = pair, .Number = 0,
       .Console = question + "^C\n", .Exit = 255, .Steps = {Expect("(Y/N) "), Type("\x03")}},
      {.What = "a break while the input is waited for", .Args = {"2", "a.txt", "b.txt", "out.txt", "y"},
       .Inputs = {{"b.txt", Fixture("pair_second.txt")}}, .Number = 0, .Console = question + "\n^C\n", .Exit = 255,
       .Steps = {AwaitOpen(), Kill(SIGINT)}, .More = {Fifo("a.txt")}},
      {.What = "SIGTERM at the question", .Args = {"2", "a.txt", "b.txt", "out.txt"}, .Inputs = pair, .Number = 0,
       .Console = question, .Signal = SIGTERM, .Steps = {Expect("(Y/N) "), SendSignal(SIGTERM)}},
  };
  for (const StopCase& c : cases) {
    SCOPED_TRACE(c.What);
    RunPlan plan;
    plan.Args = c.Args;
    plan.Files = Lay(c.Inputs);
    plan.Files.insert(plan.Files.end(), c.More.begin(), c.More.end());
    plan.Files.push_back(RegularFile("out.txt", OldOutput, c.Mode));
    plan.FileSizeLimit = c.FileSizeLimit;
    plan.Steps = c.Steps;
    plan.Unprivileged = c.Unprivileged;
    Expected expected;
    expected.Exit = c.Number != 0 ? c.Number : c.Exit;
    expected.Report = c.Number;
    expected.Signal = c.Signal;
    expected.Console = c.Console.value_or(question + "\n");
    expected.Files = c.Inputs;
    expected.Files["out.txt"] = OldOutput;
    RunResult result = RunBimixD(plan);
    CheckRun(result, expected);
    EXPECT_EQ(result.Modes["out.txt"], c.Mode);
  }
}

// A file system that fills up while the temporary file is written: 16 kB,
// of which out.txt takes a page, so the fourth block of the totals of 50
// variables finds no room.
TEST(TotalsFile, FullFileSystemWhileReplacingStopsWith101AndLeavesTheOldFile) {
  RunPlan plan;
  plan.Args = {"50", "a.txt", "b.txt", "small/out.txt", "y"};
  plan.SmallFolder = "small";
  plan.SmallFolderBytes = 16384;
  plan.Files = {RegularFile("a.txt", Fixture("wide_first.txt")), RegularFile("b.txt", Fixture("wide_second.txt")),
                RegularFile("small/out.txt", OldOutput, 0640)};
  RunResult result = RunBimixD(plan);
  if (result.Failure.rfind(NoSmallFileSystem, 0) == 0) GTEST_SKIP() << result.Failure;
  Expected expected;
  expected.Exit = 101;
  expected.Report = 101;
  expected.Console = BlockD("small/out.txt") + "\n";
  expected.Files = {{"a.txt", Fixture("wide_first.txt")},
                    {"b.txt", Fixture("wide_second.txt")},
                    {"small/out.txt", OldOutput}};
  CheckRun(result, expected);
  EXPECT_EQ(result.Modes["small/out.txt"], 0640u);
}

TEST(TotalsFile, OutputThatCannotBeCreatedStopsWithTheSystemErrorNumber) {
  struct {
    const char* Name;
    int Number;
  } const cases[] = {{"nowhere/out.txt", ENOENT}, {"sub", EISDIR}, {"a.txt/out.txt", ENOTDIR}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    RunPlan plan;
    plan.Args = {"2", "a.txt", "b.txt", c.Name};
    plan.Files = Lay(PairFiles());
    plan.Files.push_back(Folder("sub"));
    Expected expected;
    expected.Exit = c.Number;
    expected.Report = c.Number;
    expected.Files = PairFiles();
    CheckRun(RunBimixD(plan), expected);
  }
}

TEST(TotalsFile, ReplacedFileKeepsItsPermissionBits) {
  for (unsigned mode : {0600u, 0640u, 0664u, 0755u}) {
    SCOPED_TRACE(mode);
    RunPlan plan;
    plan.Args = {"2", "a.txt", "b.txt", "out.txt", "y"};
    plan.Files = Lay(PairFiles());
    plan.Files.push_back(RegularFile("out.txt", OldOutput, mode));
    Expected expected;
    expected.Console = BlockD("out.txt") + Accepted();
    expected.Files = PairFiles();
    expected.Files["out.txt"] = Fixture("pair_total.txt");
    RunResult result = RunBimixD(plan);
    CheckRun(result, expected);
    EXPECT_EQ(result.Modes["out.txt"], mode);
  }
  {
    SCOPED_TRACE("a new file");
    RunPlan plan;
    plan.Args = {"2", "a.txt", "b.txt", "new.txt"};
    plan.Files = Lay(PairFiles());
    RunResult result = RunBimixD(plan);
    EXPECT_EQ(result.Modes["new.txt"], 0644u) << Describe(result);  // 0666 less the umask 022
  }
}

struct LinkCase {
  const char* What;
  std::vector<RunEntry> Laid;  // besides the pair
  bool Exists;                 // the question is asked
  std::map<std::string, std::string> Links;
  std::string Target;  // the file that receives the totals
  unsigned TargetMode;
};

TEST(TotalsFile, SymbolicLinkAsOutputNameStaysALinkAndItsTargetIsReplaced) {
  const std::vector<LinkCase> cases = {
      {"a link to a file in a folder",
       {Folder("data"), RegularFile("data/real.txt", OldOutput, 0600), SymbolicLink("out.txt", "data/real.txt")},
       true, {{"out.txt", "data/real.txt"}}, "data/real.txt", 0600},
      {"a chain of links",
       {Folder("data"), RegularFile("data/real.txt", OldOutput, 0640), SymbolicLink("data/link", "real.txt"),
        SymbolicLink("out.txt", "data/link")},
       true, {{"out.txt", "data/link"}, {"data/link", "real.txt"}}, "data/real.txt", 0640},
      {"a link whose target does not exist yet",
       {Folder("data"), SymbolicLink("out.txt", "data/new.txt")},
       false, {{"out.txt", "data/new.txt"}}, "data/new.txt", 0644},
  };
  for (const LinkCase& c : cases) {
    SCOPED_TRACE(c.What);
    RunPlan plan;
    plan.Args = {"2", "a.txt", "b.txt", "out.txt", "y"};
    plan.Files = Lay(PairFiles());
    plan.Files.insert(plan.Files.end(), c.Laid.begin(), c.Laid.end());
    Expected expected;
    expected.Console = c.Exists ? BlockD("out.txt") + Accepted() : Finished;
    expected.Files = PairFiles();
    expected.Files[c.Target] = Fixture("pair_total.txt");
    expected.Links = c.Links;
    RunResult result = RunBimixD(plan);
    CheckRun(result, expected);
    EXPECT_EQ(result.Modes[c.Target], c.TargetMode);
  }
}

// Statistics computed here from raw rows, in ordinary long double arithmetic.
struct Statistics {
  int Size = 0;
  std::vector<long double> Means, StdDevs;
  std::vector<std::vector<long double>> Correlations;  // [i][j]
};

using Rows = std::vector<std::vector<long double>>;

// Four correlated variables of moderate spread, from a fixed seed.
Rows MakeRows(int count) {
  uint64_t state = 0x9E3779B97F4A7C15u;
  auto uniform = [&state] {  // in [-1, 1)
    state = state * 6364136223846793005u + 1442695040888963407u;
    return (long double)(state >> 11) / (long double)(1ull << 52) - 1.0L;
  };
  Rows rows;
  for (int r = 0; r < count; ++r) {
    long double x0 = 50 + 10 * uniform();
    long double x1 = 0.6L * x0 + 5 * uniform() - 20;
    long double x2 = -0.3L * x0 + 0.2L * x1 + 3 * uniform() + 20;
    long double x3 = uniform();
    rows.push_back({x0, x1, x2, x3});
  }
  return rows;
}

Statistics StatisticsOf(const Rows& rows, size_t from, size_t to) {
  const size_t n = rows[0].size();
  const long double count = (long double)(to - from);
  Statistics s;
  s.Size = int(to - from);
  s.Means.assign(n, 0);
  for (size_t r = from; r < to; ++r)
    for (size_t i = 0; i < n; ++i) s.Means[i] += rows[r][i];
  for (size_t i = 0; i < n; ++i) s.Means[i] /= count;
  std::vector<std::vector<long double>> products(n, std::vector<long double>(n, 0));
  for (size_t r = from; r < to; ++r)
    for (size_t i = 0; i < n; ++i)
      for (size_t j = 0; j < n; ++j) products[i][j] += (rows[r][i] - s.Means[i]) * (rows[r][j] - s.Means[j]);
  s.StdDevs.assign(n, 0);
  for (size_t i = 0; i < n; ++i) s.StdDevs[i] = std::sqrt(products[i][i] / (count - 1));
  s.Correlations.assign(n, std::vector<long double>(n, 1));
  for (size_t i = 0; i < n; ++i)
    for (size_t j = 0; j < n; ++j)
      if (i != j) s.Correlations[i][j] = products[i][j] / std::sqrt(products[i][i] * products[j][j]);
  return s;
}

std::string SampleFileText(const Statistics& s) {
  const size_t n = s.Means.size();
  std::string text;
  char number[64];
  auto put = [&](long double value) {
    snprintf(number, sizeof number, " %.20Le", value);
    text += number;
  };
  for (long double m : s.Means) put(m);
  text += "\r\n";
  for (long double d : s.StdDevs) put(d);
  text += "\r\n";
  for (size_t j = 0; j < n; ++j) {
    for (size_t i = 0; i < n; ++i) put(s.Correlations[i][j]);
    text += "\r\n";
  }
  return text + " " + std::to_string(s.Size) + "\r\n";
}

// Reads a totals file for n variables, checking its layout on the way.
Statistics ReadTotals(const std::string& text, size_t n) {
  Statistics s;
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
    lines.push_back(text.substr(start, end - start));
  EXPECT_EQ(start, text.size()) << "bytes after the last line end";
  EXPECT_EQ(lines.size(), n + 3);
  if (lines.size() != n + 3) return s;
  const std::regex field("( +)(-?[0-9]+\\.[0-9]{10})");
  auto values = [&](const std::string& line) {
    std::vector<long double> found;
    for (auto it = std::sregex_iterator(line.begin(), line.end(), field); it != std::sregex_iterator(); ++it) {
      // A blank, then the text right-aligned in 13 characters (a longer one in full).
      const size_t length = (*it)[2].length();
      EXPECT_EQ(size_t((*it)[1].length()), 1 + (length < 13 ? 13 - length : 0)) << line;
      found.push_back(strtold((*it)[2].str().c_str(), nullptr));
    }
    EXPECT_EQ(found.size(), n) << line;
    found.resize(n);
    return found;
  };
  s.Means = values(lines[0]);
  s.StdDevs = values(lines[1]);
  s.Correlations.assign(n, std::vector<long double>(n));
  for (size_t j = 0; j < n; ++j) {
    std::vector<long double> line = values(lines[2 + j]);
    for (size_t i = 0; i < n; ++i) s.Correlations[i][j] = line[i];
  }
  EXPECT_TRUE(std::regex_match(lines[n + 2], std::regex(" [0-9]+"))) << lines[n + 2];
  s.Size = atoi(lines[n + 2].c_str());
  return s;
}

// Pools two statistics files with the real program and reads its totals.
Statistics PoolWithProgram(const std::string& first, const std::string& second, size_t n) {
  RunPlan plan;
  plan.Args = {std::to_string(n), "a.txt", "b.txt", "t.txt"};
  plan.Files = {RegularFile("a.txt", first), RegularFile("b.txt", second)};
  RunResult result = RunBimixD(plan);
  EXPECT_TRUE(result.Exited && result.ExitCode == 0 && result.Console == Finished) << Describe(result);
  return ReadTotals(result.Files["t.txt"], n);
}

// Every written value against the one computed directly, within
//   half a unit of the tenth decimal (the text),
// + the rounding of the stored total to 40 bits,
// + what the inputs' own errors carry through the pooling: relative, a bound
//   relative to the largest mean or deviation; absolute, a bound in units.
void ExpectClose(const Statistics& written, const Statistics& direct, long double relative, long double absolute) {
  const size_t n = direct.Means.size();
  long double largest = 0;
  for (size_t i = 0; i < n; ++i) largest = std::max({largest, std::fabs(direct.Means[i]), direct.StdDevs[i]});
  auto bound = [&](long double value) {
    return 5e-11L + std::ldexp(std::fabs(value), -40) + relative * largest + absolute;
  };
  auto check = [&](long double got, long double want, const std::string& what) {
    EXPECT_NEAR(got, want, bound(want)) << what;
  };
  EXPECT_EQ(written.Size, direct.Size);
  if (written.Means.size() != n) return;
  for (size_t i = 0; i < n; ++i) {
    check(written.Means[i], direct.Means[i], "mean " + std::to_string(i));
    check(written.StdDevs[i], direct.StdDevs[i], "deviation " + std::to_string(i));
    for (size_t j = 0; j < n; ++j)
      if (i != j)
        check(written.Correlations[i][j], direct.Correlations[i][j],
              "correlation " + std::to_string(i) + "," + std::to_string(j));
  }
}

TEST(TotalsArithmetic, PooledSamplesMatchTheStatisticsOfAllRows) {
  const Rows rows = MakeRows(61);
  const Statistics first = StatisticsOf(rows, 0, 23);
  const Statistics second = StatisticsOf(rows, 23, 61);
  const Statistics written = PoolWithProgram(SampleFileText(first), SampleFileText(second), 4);
  // Each input is stored with a relative error of at most 2^-40; a few of
  // them add up in every pooled value.
  ExpectClose(written, StatisticsOf(rows, 0, 61), 4 * std::ldexp(1.0L, -40), 0);
}

TEST(TotalsArithmetic, TotalsFileReadBackAsAnInputOfAFurtherRun) {
  const Rows rows = MakeRows(70);
  const std::string firstText = SampleFileText(StatisticsOf(rows, 0, 17));
  const std::string secondText = SampleFileText(StatisticsOf(rows, 17, 45));
  RunPlan plan;
  plan.Args = {"4", "a.txt", "b.txt", "ab.txt"};
  plan.Files = {RegularFile("a.txt", firstText), RegularFile("b.txt", secondText)};
  RunResult firstRun = RunBimixD(plan);
  ASSERT_EQ(firstRun.ExitCode, 0) << Describe(firstRun);
  ExpectClose(ReadTotals(firstRun.Files["ab.txt"], 4), StatisticsOf(rows, 0, 45), 4 * std::ldexp(1.0L, -40), 0);

  // The written totals, ten decimals each, are now an input: their text
  // rounding (half a unit of the tenth decimal each) is carried into the
  // pool, at most twice over.
  const Statistics written =
      PoolWithProgram(firstRun.Files["ab.txt"], SampleFileText(StatisticsOf(rows, 45, 70)), 4);
  ExpectClose(written, StatisticsOf(rows, 0, 70), 4 * std::ldexp(1.0L, -40), 2 * 5e-11L);
}

}  // namespace
