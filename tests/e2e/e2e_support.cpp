// The shared texts, fixtures and run check of the end-to-end tests (see
// e2e_support.h).
#include "e2e/e2e_support.h"

#include <gtest/gtest.h>
#include <termios.h>

#include <fstream>
#include <regex>
#include <sstream>

// Builds the exact texts that the program is expected to show, loads the fixture files and
// compares a finished run with its expectation. The texts use "\n" as line end, and the steps of
// the tests wait for the same strings that the expected console is made of. A changed character in
// one of them can therefore fail a test in two ways: the awaited prompt does not come, or the
// comparison differs.
const std::string CountPrompt = "Number of variables             = ";
const std::string FirstPrompt = "input file correlation matrix 1 = ";
const std::string SecondPrompt = "input file correlation matrix 2 = ";
const std::string OutputPrompt = "output correlation matrix total = ";
const std::string Finished = "\nBimixD finished.\n";
const std::string OldOutput = "precious old content\r\n";

std::string BlockA(const std::string& parameter, int position) {
  return "Error: First parameter (= number of items) is not correctly specified!\n"
         "       String read = '" +
         parameter + "', error at position: " + std::to_string(position) +
         "\n"
         "       (Program stopped)\n";
}

std::string BlockB(long count) {
  return "\nError: Number of items may not exceed 50!\n"
         "       Number of items specified: " +
         std::to_string(count) +
         "\n"
         "       (Program stopped.)\n";
}

// Program and name are joined by one backslash, also where the name is itself a path with slashes.
std::string BlockC(const std::string& name, const std::string& program) {
  return "\ninput-file\n" + program + "\\" + name + "\ndoes not exist!\n(program stopped)\n";
}

// Has no line end after the question because the cursor waits there; Refused() and Accepted()
// begin with it.
std::string BlockD(const std::string& name, const std::string& program) {
  return "\noutput-file\n" + program + "\\" + name + "\nexists already. Overwrite? (Y/N) ";
}

std::string Refused() { return "\n(program stopped)\n"; }

// Finished begins with a line end of its own, so an empty line stands between the question and the
// closing message.
std::string Accepted() { return "\n" + Finished; }

std::string NotEnough(const std::string& name) {
  return "\nError: Not enough elements in '" + name +
         "' found!\n"
         "       Number of Items (=variables) correct?\n"
         "       (Program stopped)\n";
}

// Binary mode keeps CR LF as stored. A missing file is recorded as a failure, but the test goes on
// with an empty string.
std::string Fixture(const std::string& name) {
  std::ifstream in(std::string(BIMIX_FIXTURES) + "/e2e/" + name, std::ios::binary);
  EXPECT_TRUE(in.good()) << "fixture " << name;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

std::string WithCrLf(const std::string& text) {
  std::string bytes;
  for (char c : text) {
    // Looks at no earlier character: text that already has CR LF comes out as CR CR LF.
    if (c == '\n') bytes += '\r';
    bytes += c;
  }
  return bytes;
}

std::string ArgsText(const std::vector<std::string>& args) {
  std::string text;
  // The brackets make blanks and empty parameters visible: "2" and "" give "[2] []".
  for (const std::string& arg : args) text += (text.empty() ? "" : " ") + ("[" + arg + "]");
  return text;
}

void CheckRun(const RunResult& result, const Expected& expected) {
  const std::string account = Describe(result);
  // If the run itself failed or timed out, its other results mean little, so the check ends here.
  ASSERT_TRUE(result.Failure.empty()) << account;
  ASSERT_FALSE(result.TimedOut) << account;
  if (expected.Signal != 0) {
    EXPECT_EQ(result.Signal, expected.Signal) << account;
  } else {
    EXPECT_TRUE(result.Exited) << account;
    EXPECT_EQ(result.ExitCode, expected.Exit) << account;
  }

  EXPECT_EQ(result.Console, expected.Console) << account;
  if (result.WithTerminal) {
    // Every line end on the terminal begins with CR (a lone LF would not
    // return the cursor), and nothing goes to standard error.
    for (size_t at = result.ConsoleRaw.find('\n'); at != std::string::npos; at = result.ConsoleRaw.find('\n', at + 1))
      EXPECT_TRUE(at > 0 && result.ConsoleRaw[at - 1] == '\r') << "a lone LF at byte " << at << "\n" << account;
    EXPECT_EQ(result.Stderr, "") << account;
    // The terminal is left as it was found, and that was a sane one.
    EXPECT_TRUE(result.After == result.Before) << account;
    EXPECT_EQ(result.After.Local & (ICANON | ECHO | ISIG), tcflag_t(ICANON | ECHO | ISIG)) << account;
    EXPECT_EQ(result.After.Output & OPOST, tcflag_t(OPOST)) << account;
  }

  if (expected.Report != 0) {
    char number[4];
    // Three digits and the closing NUL fill the four bytes: ENOENT, 2 on Linux, becomes "002".
    snprintf(number, sizeof number, "%03d", expected.Report);
    // The address may be any, but the match covers the whole output, so text before or after the
    // report fails. Unlike Console, standard output is compared with its real CR LF.
    const std::regex report(std::string("Runtime error ") + number + " at [0-9A-F]{4}:[0-9A-F]{4}\\.\r\n");
    EXPECT_TRUE(std::regex_match(result.Stdout, report)) << account;
  } else {
    EXPECT_EQ(result.Stdout, expected.Stdout) << account;
  }

  // Whole maps are compared, so a temporary file left behind fails just as a missing file does.
  EXPECT_EQ(result.Files, expected.Files) << account;
  EXPECT_EQ(result.Links, expected.Links) << account;
  EXPECT_EQ(result.LargeFiles, expected.LargeFiles) << account;
}
