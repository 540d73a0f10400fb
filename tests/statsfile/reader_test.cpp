// The read stage: the layouts that the byte rules accept and refuse, which
// file a short-file report names, the token limit, and the reading itself.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "pooling/float_env.h"
#include "platform/files.h"
#include "statsfile/reader.h"
#include "test_support.h"

namespace {

struct ShortFile {
  std::string Name;
};

[[noreturn]] void ThrowShortFile(const char* name) { throw ShortFile{name}; }

class ReaderTest : public ScratchFolderTest {
 protected:
  std::string Write(const std::string& name, const std::string& bytes) {
    std::string path = Path(name);
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

  // Reads two files of n variables; the outcome is the name of the file that
  // ran out ("" when both were read in full).
  std::string Read(int n, const std::string& first, const std::string& second) {
    std::string a = Write("a.txt", first), b = Write("b.txt", second);
    static TextInput fileA, fileB;
    OpenTextInput(fileA, a.c_str());
    OpenTextInput(fileB, b.c_str());
    First = SampleStats{};
    Second = SampleStats{};
    std::string outcome;
    try {
      ReadSamples(n, SampleSource{&fileA, "a.txt"}, SampleSource{&fileB, "b.txt"}, First, Second, ThrowShortFile);
    } catch (const ShortFile& s) {
      outcome = s.Name;
    }
    CloseTextInput(fileA);
    CloseTextInput(fileB);
    return outcome;
  }

  SampleStats First, Second;
};

Extended Value(const Real6& stored) { return Real6ToExtended(stored); }

// Two variables: means 1 2, deviations 3 4, correlations 1 0.5 / 0.25 1, size 10.
const std::string TwoVariables = " 1 2\r\n 3 4\r\n 1 0.5\r\n 0.25 1\r\n 10\r\n";

void ExpectTwoVariables(const SampleStats& s) {
  EXPECT_EQ(Value(s.Means[1]), 1);
  EXPECT_EQ(Value(s.Means[2]), 2);
  EXPECT_EQ(Value(s.StdDevs[1]), 3);
  EXPECT_EQ(Value(s.StdDevs[2]), 4);
  // The number at position i of correlation line j lands in [i][j].
  EXPECT_EQ(Value(s.Correlations[1][1]), 1);
  EXPECT_EQ(Value(s.Correlations[2][1]), X(0.5));
  EXPECT_EQ(Value(s.Correlations[1][2]), X(0.25));
  EXPECT_EQ(Value(s.Correlations[2][2]), 1);
  EXPECT_EQ(s.Size, 10);
}

TEST_F(ReaderTest, AcceptsEveryWayOfSpreadingTheElements) {
  const struct {
    const char* What;
    std::string Bytes;
  } layouts[] = {
      {"the program's own layout", TwoVariables},
      {"one element per line", "1\r\n2\r\n3\r\n4\r\n1\r\n0.5\r\n0.25\r\n1\r\n10\r\n"},
      {"all on one line", "1 2 3 4 1 0.5 0.25 1 10"},
      {"lone CR line ends", "1 2\r3 4\r1 0.5\r0.25 1\r10\r"},
      {"LF line ends: one long line, empty lines pass", "1 2\n\n3 4\n1 0.5\n\n\n0.25 1\n10\n"},
      {"tabs and blanks, a line of blanks", "\t1\t 2 \r\n   \r\n3\t4\r\n1 0.5\r\n0.25 1\r\n\t10"},
      {"one empty line at the start is skipped", "\r\n" + TwoVariables},
      {"an empty line after a blank is a separator", "1 2 \r\n\r\n\r\n3 4\r\n1 0.5\r\n0.25 1\r\n10"},
      {"CR LF LF: the second LF is a separator", "1 2\r\n\n3 4\r\n1 0.5\r\n0.25 1\r\n10"},
      {"the last line needs no line end", " 1 2\r\n 3 4\r\n 1 0.5\r\n 0.25 1\r\n 10"},
      {"text after the size is never read", TwoVariables + "whatever follows \x1A garbage"},
      {"control bytes are separators", std::string("1\0" "2\x01" "3\x1f" "4 1 .5 .25 1 10", 21)},
  };
  for (const auto& layout : layouts) {
    EXPECT_EQ(Read(2, layout.Bytes, TwoVariables), "") << layout.What;
    ExpectTwoVariables(First);
    ExpectTwoVariables(Second);
  }
}

TEST_F(ReaderTest, EndsTheDataWhereTheRulesSay) {
  const struct {
    const char* What;
    std::string Bytes;
  } layouts[] = {
      {"an empty file", ""},
      {"only separators", " \t \n \n  "},
      {"two empty lines at the start", "\r\n\r\n" + TwoVariables},
      {"an empty line after a line that ends in a number", "1 2\r\n\r\n3 4\r\n1 0.5\r\n0.25 1\r\n10"},
      {"byte 26 in the middle", "1 2\r\n3 4\r\n1 0.5\x1A\r\n0.25 1\r\n10"},
      {"byte 26 at once", "\x1A" + TwoVariables},
      {"one element short", "1 2 3 4 1 0.5 0.25 1"},
      {"the size missing after blanks and line ends", "1 2 3 4 1 0.5 0.25 1 \r\n  \t"},
      {"a file of a smaller n", " 1\r\n 3\r\n 1\r\n 10\r\n"},
      {"the file written for no variables", "\r\n\r\n 0\r\n"},
  };
  for (const auto& layout : layouts) EXPECT_EQ(Read(2, layout.Bytes, TwoVariables), "a.txt") << layout.What;
}

TEST_F(ReaderTest, NamesTheFileThatRanOut) {
  const std::string shortFile = "1 2 3 4 1 0.5 0.25 1";
  EXPECT_EQ(Read(2, TwoVariables, shortFile), "b.txt");
  // Both run out at the same element: the first file is named.
  EXPECT_EQ(Read(2, shortFile, shortFile), "a.txt");
  // The first runs out later than the second.
  EXPECT_EQ(Read(2, shortFile, "1 2 3"), "b.txt");
  // A short file is reported before a malformed number of the other file at
  // the same element: both checks come before both reads.
  EXPECT_EQ(Read(2, "1 2 3 4 1 0.5 0.25 1 x", shortFile), "b.txt");
}

TEST_F(ReaderTest, ReadsAFileOfALargerCountInOrder) {
  EXPECT_EQ(Read(1, TwoVariables, TwoVariables), "");
  EXPECT_EQ(Value(First.Means[1]), 1);
  EXPECT_EQ(Value(First.StdDevs[1]), 2);  // the second mean, read as a deviation
  EXPECT_EQ(Value(First.Correlations[1][1]), 3);
  EXPECT_EQ(First.Size, 4);
}

TEST_F(ReaderTest, NeedsOnlyTheSizeForNoVariables) {
  EXPECT_EQ(Read(0, " 150.9\r\n", "7.99 more"), "");
  EXPECT_EQ(First.Size, 150);
  EXPECT_EQ(Second.Size, 7);
}

TEST_F(ReaderTest, SplitsATokenAfterSixtyFourBytes) {
  // A zero, a point and 68 digits: the first 64 bytes, then the last 6 digits.
  std::string digits(68, '0');
  digits.replace(0, 3, "125");
  digits.replace(62, 6, "123456");
  EXPECT_EQ(Read(0, "0." + digits, "1"), "");
  EXPECT_EQ(First.Size, 0);  // 0.125...: truncated to 0
  EXPECT_EQ(Read(1, "0." + digits + " 1 1 10", "1 1 1 123456 10"), "");
  EXPECT_EQ(HexOf(First.Means[1]), HexOf(ExtendedToReal6(X(0.125))));
  EXPECT_EQ(Value(First.StdDevs[1]), 123456);
}

TEST_F(ReaderTest, ReadsInBlocksNotByteByByte) {
  static int reads;
  reads = 0;
  Files.Read = [](SystemFile file, void* buffer, size_t size, size_t& got) {
    ++reads;
    return SystemFileOperations.Read(file, buffer, size, got);
  };
  std::string big = TwoVariables + std::string(200000, ' ');
  EXPECT_EQ(Read(2, big, TwoVariables), "");
  // Only the first block of the long file is needed.
  EXPECT_LE(reads, 4);
}

using ReaderDeathTest = ReaderTest;

TEST_F(ReaderDeathTest, StopsOnAMalformedNumberOrAValueBeyondTheRange) {
  const struct {
    std::string Bytes;
    int Number;
  } cases[] = {
      {"1 2 3 4 1 0,5 0.25 1 10", 106},
      {"1 2 3 4 1 0.5 0.25 1 1E", 106},
      {"1E400 2 3 4 1 0.5 0.25 1 10", 205},
      {"1 2 3 4 1 0.5 0.25 1 1E39", 205},
      // The 65th byte begins a token of its own, which is malformed.
      {"1 " + std::string(64, '0') + "x 3 4 1 .5 .25 1 10", 106},
  };
  for (const auto& c : cases) {
    auto read = [&] {
      SetStopReporter(ReportToStandardError);
      Read(2, c.Bytes, TwoVariables);
      std::_Exit(0);
    };
    EXPECT_EXIT(read(), ::testing::ExitedWithCode(c.Number), ReportPattern(c.Number)) << c.Bytes;
  }
}

TEST_F(ReaderDeathTest, StopsWithTheSystemsNumberWhenAReadFails) {
  auto read = [&] {
    SetStopReporter(ReportToStandardError);
    // A read that fails gives the system's number for it, whatever it is.
    Files.Read = [](SystemFile, void*, size_t, size_t& got) {
      got = 0;
      return 29;
    };
    Read(2, TwoVariables, TwoVariables);
    std::_Exit(0);
  };
  EXPECT_EXIT(read(), ::testing::ExitedWithCode(29), ReportPattern(29));
}

}  // namespace
