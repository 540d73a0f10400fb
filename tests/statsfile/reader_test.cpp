// The read stage: the layouts that the byte rules accept and refuse, which
// file a short-file report names, the token limit, and the reading itself.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

#include "platform/files.h"
#include "statsfile/reader.h"
#include "statsfile/text_input.h"
#include "test_support.h"

namespace {

class ReaderTest : public ScratchFolderTest {
 protected:
  std::string Write(const std::string& name, const std::string& bytes) {
    std::string path = Path(name);
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

  // Reads two files of n variables through the test's file operations; the
  // outcome as text ("done", "not enough (input 1, element 9)", "stop 106
  // (input 0, element 6)", ...).
  std::string Read(int n, const std::string& first, const std::string& second, InterruptHook hook = {}) {
    std::string a = Write("a.txt", first), b = Write("b.txt", second);
    const InputSettings settings{&Ops, hook, ProgramInputBlock};
    EXPECT_TRUE(OpenTextInput(*FileA, settings, a.c_str()).Ok());
    EXPECT_TRUE(OpenTextInput(*FileB, settings, b.c_str()).Ok());
    First = SampleStats{};
    Second = SampleStats{};
    const Outcome outcome = ReadSamples(n, *FileA, *FileB, First, Second);
    EXPECT_TRUE(CloseTextInput(*FileA).Ok());
    EXPECT_TRUE(CloseTextInput(*FileB).Ok());
    return OutcomeText(outcome);
  }

  std::unique_ptr<TextInput> FileA{new TextInput}, FileB{new TextInput};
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
    EXPECT_EQ(Read(2, layout.Bytes, TwoVariables), "done") << layout.What;
    ExpectTwoVariables(First);
    ExpectTwoVariables(Second);
  }
}

TEST_F(ReaderTest, EndsTheDataWhereTheRulesSay) {
  const struct {
    const char* What;
    std::string Bytes;
    int Element;
  } layouts[] = {
      {"an empty file", "", 1},
      {"only separators", " \t \n \n  ", 1},
      {"two empty lines at the start", "\r\n\r\n" + TwoVariables, 1},
      {"an empty line after a line that ends in a number", "1 2\r\n\r\n3 4\r\n1 0.5\r\n0.25 1\r\n10", 3},
      {"byte 26 in the middle", "1 2\r\n3 4\r\n1 0.5\x1A\r\n0.25 1\r\n10", 7},
      {"byte 26 at once", "\x1A" + TwoVariables, 1},
      {"one element short", "1 2 3 4 1 0.5 0.25 1", 9},
      {"the size missing after blanks and line ends", "1 2 3 4 1 0.5 0.25 1 \r\n  \t", 9},
      {"a file of a smaller n", " 1\r\n 3\r\n 1\r\n 10\r\n", 5},
      {"the file written for no variables", "\r\n\r\n 0\r\n", 1},
  };
  for (const auto& layout : layouts)
    EXPECT_EQ(Read(2, layout.Bytes, TwoVariables), "not enough (input 0, element " + std::to_string(layout.Element) + ")")
        << layout.What;
}

TEST_F(ReaderTest, NamesTheFileThatRanOut) {
  const std::string shortFile = "1 2 3 4 1 0.5 0.25 1";
  EXPECT_EQ(Read(2, TwoVariables, shortFile), "not enough (input 1, element 9)");
  // Both run out at the same element: the first file is named.
  EXPECT_EQ(Read(2, shortFile, shortFile), "not enough (input 0, element 9)");
  // The first runs out later than the second.
  EXPECT_EQ(Read(2, shortFile, "1 2 3"), "not enough (input 1, element 4)");
  // A short file is reported before a malformed number of the other file at
  // the same element: both checks come before both reads.
  EXPECT_EQ(Read(2, "1 2 3 4 1 0.5 0.25 1 x", shortFile), "not enough (input 1, element 9)");
}

TEST_F(ReaderTest, ReadsAFileOfALargerCountInOrder) {
  EXPECT_EQ(Read(1, TwoVariables, TwoVariables), "done");
  EXPECT_EQ(Value(First.Means[1]), 1);
  EXPECT_EQ(Value(First.StdDevs[1]), 2);  // the second mean, read as a deviation
  EXPECT_EQ(Value(First.Correlations[1][1]), 3);
  EXPECT_EQ(First.Size, 4);
}

TEST_F(ReaderTest, NeedsOnlyTheSizeForNoVariables) {
  EXPECT_EQ(Read(0, " 150.9\r\n", "7.99 more"), "done");
  EXPECT_EQ(First.Size, 150);
  EXPECT_EQ(Second.Size, 7);
}

TEST_F(ReaderTest, SplitsATokenAfterSixtyFourBytes) {
  // A zero, a point and 68 digits: the first 64 bytes, then the last 6 digits.
  std::string digits(68, '0');
  digits.replace(0, 3, "125");
  digits.replace(62, 6, "123456");
  EXPECT_EQ(Read(0, "0." + digits, "1"), "done");
  EXPECT_EQ(First.Size, 0);  // 0.125...: truncated to 0
  EXPECT_EQ(Read(1, "0." + digits + " 1 1 10", "1 1 1 123456 10"), "done");
  EXPECT_EQ(HexOf(First.Means[1]), HexOf(Narrowed(X(0.125))));
  EXPECT_EQ(Value(First.StdDevs[1]), 123456);
}

TEST_F(ReaderTest, ReadsInBlocksNotByteByByte) {
  static int reads;
  reads = 0;
  Ops.Read = [](SystemFile file, void* buffer, size_t size, size_t& got) {
    ++reads;
    return SystemFileOperations.Read(file, buffer, size, got);
  };
  std::string big = TwoVariables + std::string(200000, ' ');
  EXPECT_EQ(Read(2, big, TwoVariables), "done");
  // Only the first block of the long file is needed.
  EXPECT_LE(reads, 4);
}

// Every way a read ends early, with the input and the element it concerns.
TEST_F(ReaderTest, GivesBackEveryStopAsItsOutcome) {
  const struct {
    const char* What;
    std::string First, Second;
    std::string Outcome;
  } cases[] = {
      {"a malformed number", "1 2 3 4 1 0,5 0.25 1 10", TwoVariables, "stop 106 (input 0, element 6)"},
      {"an exponent without digits", "1 2 3 4 1 0.5 0.25 1 1E", TwoVariables, "stop 106 (input 0, element 9)"},
      {"the second file's malformed number", TwoVariables, "1 2 3 x", "stop 106 (input 1, element 4)"},
      {"a value beyond the Real6 range", "1E400 2 3 4 1 0.5 0.25 1 10", TwoVariables, "stop 205 (input 0, element 1)"},
      {"a size beyond the Real6 range", TwoVariables, "1 2 3 4 1 0.5 0.25 1 1E39", "stop 205 (input 1, element 9)"},
      // The 65th byte begins a token of its own, which is malformed.
      {"a token split after 64 bytes", "1 " + std::string(64, '0') + "x 3 4 1 .5 .25 1 10", TwoVariables,
       "stop 106 (input 0, element 3)"},
      // A malformed number of the first file stops before the second's end.
      {"the first file's stop before the second's", "1 x", "1 y", "stop 106 (input 0, element 2)"},
  };
  for (const auto& c : cases) EXPECT_EQ(Read(2, c.First, c.Second), c.Outcome) << c.What;
}

// A read that fails: at once (the first block), or within a token that
// reaches past its block; the system's number comes back, whatever the token.
TEST_F(ReaderTest, GivesBackTheSystemsNumberOfAFailedRead) {
  static int reads;
  const struct {
    const char* What;
    std::string First;
    int FailingRead;
    std::string Outcome;
  } cases[] = {
      {"the first read", TwoVariables, 1, "stop 29 (input 0, element 1)"},
      {"the read after a block that ends within a token", std::string(4094, ' ') + "12345 2 3 4 1 .5 .25 1 10", 2,
       "stop 29 (input 0, element 1)"},
      {"the read after the block of the fourth element, between elements", std::string(4088, ' ') + "1 2 3 4 1 .5 .25 1 10", 2,
       "stop 29 (input 0, element 5)"},
  };
  for (const auto& c : cases) {
    reads = 0;
    static int failing;
    failing = c.FailingRead;
    Ops.Read = [](SystemFile file, void* buffer, size_t size, size_t& got) {
      // The first input's n-th read fails with 29 (the second input reads
      // through the system's own table).
      if (++reads == failing) return got = 0, 29;
      return SystemFileOperations.Read(file, buffer, size, got);
    };
    std::string a = Write("a.txt", c.First), b = Write("b.txt", TwoVariables);
    const InputSettings settings{&Ops, {}, ProgramInputBlock};
    ASSERT_TRUE(OpenTextInput(*FileA, settings, a.c_str()).Ok());
    ASSERT_TRUE(OpenTextInput(*FileB, InputSettings{&SystemFileOperations, {}, ProgramInputBlock}, b.c_str()).Ok());
    EXPECT_EQ(OutcomeText(ReadSamples(2, *FileA, *FileB, First, Second)), c.Outcome) << c.What;
    EXPECT_TRUE(CloseTextInput(*FileA).Ok());
    EXPECT_TRUE(CloseTextInput(*FileB).Ok());
    Ops = SystemFileOperations;
  }
}

// A break: a read that waited and was interrupted asks the hook (yes: a
// break, no: the read is taken up again), and so does every new block.
TEST_F(ReaderTest, AsksTheHookWhileAReadWaitsAndBetweenBlocks) {
  static int interruptions, asked;
  const InterruptHook yes{[](void*) { return ++asked, true; }, nullptr};
  const InterruptHook no{[](void*) { return ++asked, false; }, nullptr};
  Ops.Read = [](SystemFile file, void* buffer, size_t size, size_t& got) {
    if (interruptions > 0) return --interruptions, got = 0, FileInterrupted;
    return SystemFileOperations.Read(file, buffer, size, got);
  };
  interruptions = 1, asked = 0;
  EXPECT_EQ(Read(2, TwoVariables, TwoVariables, yes), "break (input 0, element 1)");
  interruptions = 3, asked = 0;
  EXPECT_EQ(Read(2, TwoVariables, TwoVariables, no), "done");
  EXPECT_GE(asked, 3);
  // A file that never ends is left with a break between its blocks: here
  // the hook says yes at its third question, the second input's second block.
  Ops = SystemFileOperations;
  const InterruptHook third{[](void*) { return ++asked >= 3; }, nullptr};
  interruptions = 0, asked = 0;
  EXPECT_EQ(Read(2, TwoVariables, std::string(10000, ' ') + TwoVariables, third), "break (input 1, element 1)");
}

}  // namespace
