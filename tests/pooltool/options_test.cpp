// bimix-pool's command line: the GNU style of getopt_long, the bounds of the
// values, standard input named once (also as a list's file), and what goes
// with --chain and with the names.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pooltool/options.h"

namespace {

// The outcome, with the names copied while the words still live.
struct Parsed {
  OptionsOutcome Outcome;
  PoolOptions Options;
  std::string Problem;
  std::vector<std::string> Files;
  std::string Output;
  bool FilesChecked;
};

Parsed Parse(std::vector<std::string> words) {
  words.insert(words.begin(), "bimix-pool");
  std::vector<char*> values;
  for (std::string& word : words) values.push_back(word.data());
  values.push_back(nullptr);
  Parsed parsed;
  parsed.Outcome = ParsePoolOptions(int(words.size()) - 1, values.data(), parsed.Options, parsed.Problem);
  parsed.Files = parsed.Options.Files;
  parsed.Output = parsed.Options.Output;
  // The checks of the files once the lists are read, as the program makes
  // them after the options.
  parsed.FilesChecked = parsed.Outcome == OptionsOutcome::Run &&
                        CheckPoolFiles(parsed.Options, parsed.Options.Files, parsed.Problem);
  if (parsed.Outcome == OptionsOutcome::Run && !parsed.FilesChecked) parsed.Outcome = OptionsOutcome::UsageError;
  return parsed;
}

TEST(OptionsTest, TakesTheGnuForms) {
  const struct {
    std::vector<std::string> Words;
    int Variables, Decimals;
    bool Chain, Check;
    std::vector<std::string> Files;
  } cases[] = {
      {{"a.txt"}, -1, 10, false, false, {"a.txt"}},
      {{"-n", "3", "-d", "12", "a", "b"}, 3, 12, false, false, {"a", "b"}},
      {{"-n3", "-d12", "a"}, 3, 12, false, false, {"a"}},
      {{"--variables=50", "--dec", "26", "a"}, 50, 26, false, false, {"a"}},
      {{"a", "--check", "b", "-n", "0"}, 0, 10, false, true, {"a", "b"}},  // operands anywhere
      {{"--chain", "a", "b"}, -1, 10, true, false, {"a", "b"}},
      {{"--", "-n", "-"}, -1, 10, false, false, {"-n", ""}},  // "-" is standard input
      {{"", "b"}, -1, 10, false, false, {"", "b"}},
  };
  for (const auto& c : cases) {
    const Parsed p = Parse(c.Words);
    ASSERT_EQ(p.Outcome, OptionsOutcome::Run) << c.Words[0] << ": " << p.Problem;
    EXPECT_EQ(p.Options.Variables, c.Variables) << c.Words[0];
    EXPECT_EQ(p.Options.Decimals, c.Decimals) << c.Words[0];
    EXPECT_EQ(p.Options.Chain, c.Chain) << c.Words[0];
    EXPECT_EQ(p.Options.Check, c.Check) << c.Words[0];
    EXPECT_EQ(p.Files, c.Files) << c.Words[0];
  }
  const Parsed all = Parse({"--format=csv", "--names", "a,b", "--within", "--files-from", "-", "-0", "-j4", "-q", "x"});
  ASSERT_EQ(all.Outcome, OptionsOutcome::Run) << all.Problem;
  EXPECT_EQ(all.Options.Form, OutputForm::Csv);
  EXPECT_EQ(all.Options.Names, "a,b");
  EXPECT_TRUE(all.Options.Within && all.Options.FilesFromGiven && all.Options.NulSeparated && all.Options.Quiet);
  EXPECT_EQ(all.Options.FilesFrom, "");
  EXPECT_EQ(all.Options.Jobs, 4);
  EXPECT_EQ(Parse({"-o", "-", "a"}).Output, "");
  EXPECT_EQ(Parse({"--output=t.txt", "a"}).Output, "t.txt");
  EXPECT_EQ(Parse({"--help", "--bogus-later-is-not-seen"}).Outcome, OptionsOutcome::UsageError);
  EXPECT_EQ(Parse({"-h"}).Outcome, OptionsOutcome::Help);
  EXPECT_EQ(Parse({"--version"}).Outcome, OptionsOutcome::Version);
}

TEST(OptionsTest, RefusesWhatIsNotAUse) {
  const struct {
    std::vector<std::string> Words;
    const char* Problem;
  } cases[] = {
      {{}, "no input file"},
      {{"-x", "a"}, "unknown option '-x'"},
      {{"--bogus", "a"}, "unknown option '--bogus'"},
      {{"a", "-d"}, "option '-d' needs a value"},
      {{"a", "--output"}, "option '--output' needs a value"},
      {{"-d", "0", "a"}, "the decimals must be a whole number from 1 to 26, not '0'"},
      {{"-d", "27", "a"}, "the decimals must be a whole number from 1 to 26, not '27'"},
      {{"-d", "+5", "a"}, "the decimals must be a whole number from 1 to 26, not '+5'"},
      {{"-n", "501", "a"}, "the number of variables must be a whole number from 0 to 500, not '501'"},
      {{"-n", "", "a"}, "the number of variables must be a whole number from 0 to 500, not ''"},
      {{"-", "a", ""}, "standard input ('-' or an empty name) can be read only once"},
      {{"--chain", "a"}, "--chain needs at least two files"},
      {{"--chain", "-d", "10", "a", "b"}, "--chain does not go with --decimals (it writes ten decimals, as BimixD does)"},
      {{"--chain", "--check", "a", "b"}, "--chain does not go with --check"},
      {{"--chain", "--format", "json", "a", "b"}, "--chain does not go with --format csv or json"},
      {{"--chain", "--within", "a", "b"}, "--chain does not go with --within"},
      {{"--format", "xml", "a"}, "the format must be text, csv or json, not 'xml'"},
      {{"--names", "a", "a"}, "--names and --names-from go with --format csv or json"},
      {{"--format", "csv", "--names", "a", "--names-from", "f", "a"}, "--names and --names-from do not go together"},
      {{"-0", "a"}, "--null goes with --files-from"},
      {{"-j", "0", "a"}, "the jobs must be a whole number from 1 to 1024, not '0'"},
      {{"--files-from", "-", "-"}, "standard input ('-' or an empty name) can be read only once"},
      {{"--files-from", "-", "--format", "csv", "--names-from", "-", "a"},
       "standard input can hold only one of the lists of --files-from and --names-from"},
      {{"--chain", "-n", "51", "a", "b"}, "--chain pools at most 50 variables, as BimixD does"},
  };
  for (const auto& c : cases) {
    const Parsed p = Parse(c.Words);
    EXPECT_EQ(p.Outcome, OptionsOutcome::UsageError) << c.Problem;
    EXPECT_EQ(p.Problem, c.Problem);
  }
}

}  // namespace
