// bimix-pool's command line: the GNU style of getopt_long, the bounds of the
// values, standard input named once, and what goes with --chain.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pooltool/options.h"

namespace {

// What one parse leaves behind. The file names in Options are plain pointers, so their characters
// need an owner that outlives the parse.
struct Parsed {
  OptionsOutcome Outcome;
  PoolOptions Options;
  std::string Problem;
};

Parsed Parse(std::vector<std::string> words) {
  // The program's name takes index 0, where an argument vector has it. It goes in before any
  // pointer is taken, because growing the vector afterwards could move the strings.
  words.insert(words.begin(), "bimix-pool");
  std::vector<char*> values;
  for (std::string& word : words) values.push_back(word.data());
  values.push_back(nullptr);
  Parsed parsed;
  parsed.Outcome = ParsePoolOptions(int(words.size()) - 1, values.data(), parsed.Options, parsed.Problem);
  // The names point into words: keep them as texts.
  static std::vector<std::string> kept;
  // The texts are shared by all calls, so the Files of one result must not be read once Parse has
  // run again.
  kept.clear();
  for (const char*& name : parsed.Options.Files) name = kept.emplace_back(name).c_str();
  return parsed;
}

// Covers attached and separate values, a shortened long name (--dec), operands between options,
// and "--", after which "-n" is a file name.
TEST(OptionsTest, TakesTheGnuForms) {
  const struct {
    std::vector<std::string> Words;
    // -1 stands for no -n given, which keeps it distinct from an explicit 0; without -d the
    // decimals are 10.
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
    // A refused line ends the test here, since its option fields would say nothing useful.
    ASSERT_EQ(p.Outcome, OptionsOutcome::Run) << c.Words[0] << ": " << p.Problem;
    EXPECT_EQ(p.Options.Variables, c.Variables) << c.Words[0];
    EXPECT_EQ(p.Options.Decimals, c.Decimals) << c.Words[0];
    EXPECT_EQ(p.Options.Chain, c.Chain) << c.Words[0];
    EXPECT_EQ(p.Options.Check, c.Check) << c.Words[0];
    // The pointers are turned into strings so that the texts are compared, not the addresses.
    EXPECT_EQ(std::vector<std::string>(p.Options.Files.begin(), p.Options.Files.end()), c.Files) << c.Words[0];
  }
  EXPECT_STREQ(Parse({"-o", "-", "a"}).Options.Output, "");
  EXPECT_STREQ(Parse({"--output=t.txt", "a"}).Options.Output, "t.txt");
  EXPECT_EQ(Parse({"--help", "--bogus-later-is-not-seen"}).Outcome, OptionsOutcome::UsageError);
  EXPECT_EQ(Parse({"-h"}).Outcome, OptionsOutcome::Help);
  EXPECT_EQ(Parse({"--version"}).Outcome, OptionsOutcome::Version);
}

// The messages are compared in full, so rewording one in the parser means changing it here too.
// With --chain, "-d 10" is refused although 10 is also the default: giving the option is what
// counts, not its value. Likewise "-n 51" lies within 0 to 500 but exceeds the chain's limit of
// 50.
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
      {{"--chain", "-d", "10", "a", "b"}, "--chain writes ten decimals, as BimixD does: --decimals does not go with it"},
      {{"--chain", "--check", "a", "b"}, "--check does not go with --chain"},
      {{"--chain", "-n", "51", "a", "b"}, "--chain pools at most 50 variables, as BimixD does"},
  };
  for (const auto& c : cases) {
    const Parsed p = Parse(c.Words);
    // The message labels the case because the first one has no words, so Words[0] would not exist.
    // A wrong outcome does not end the loop, and the message is still compared.
    EXPECT_EQ(p.Outcome, OptionsOutcome::UsageError) << c.Problem;
    EXPECT_EQ(p.Problem, c.Problem);
  }
}

}  // namespace
