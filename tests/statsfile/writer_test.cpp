// The write stage: the layout byte for byte, and what a failed write leaves
// behind (the earlier file exactly as it was, no temporary file).
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>

#include "platform/files.h"
#include "statsfile/totals_examples.h"
#include "statsfile/writer.h"
#include "test_support.h"

namespace {

using WriterTest = ScratchFolderTest;

// The length check guards the expected text itself: 32 bytes of means, three lines of 30 and 6
// bytes of size make 128. The folder listing shows that no temporary file stays behind.
TEST_F(WriterTest, WritesTheWorkedExampleByteForByte) {
  WriteTotals(2, Path("total.txt").c_str(), WorkedExampleTotals());
  EXPECT_EQ(Contents(Path("total.txt")), WorkedExample);
  EXPECT_EQ(WorkedExample.size(), 128u);
  EXPECT_EQ(Names(), std::set<std::string>{"total.txt"});
}

// With no variables the means and deviations shrink to bare line ends and no correlation rows
// follow.
TEST_F(WriterTest, WritesTwoEmptyLinesAndTheSizeForNoVariables) {
  TotalStats none{};
  WriteTotals(0, Path("total.txt").c_str(), none);
  EXPECT_EQ(Contents(Path("total.txt")), "\r\n\r\n 0\r\n");
}

// A value too wide for the usual column pushes the line out. The digits show six-byte precision:
// 123456789.123 is held as 123456789 + 1008/8192, hence .1230468750.
TEST_F(WriterTest, NeverCutsAWideValue) {
  TotalStats t{};
  t.Means[1] = ExtendedToReal6(X(-2.5e37));
  t.StdDevs[1] = ExtendedToReal6(X(123456789.123));
  t.Size = 1;
  WriteTotals(1, Path("total.txt").c_str(), t);
  EXPECT_EQ(Contents(Path("total.txt")),
            " -2.49999999999979547E+0037\r\n 123456789.1230468750\r\n  1.0000000000\r\n 1\r\n");
}

TEST_F(WriterTest, ReplacesAnExistingFile) {
  // The unnamed stream closes at the end of this statement, so the old file is complete before
  // WriteTotals runs.
  std::ofstream(Path("total.txt"), std::ios::binary) << "the earlier totals";
  WriteTotals(2, Path("total.txt").c_str(), WorkedExampleTotals());
  EXPECT_EQ(Contents(Path("total.txt")), WorkedExample);
  EXPECT_EQ(Names(), std::set<std::string>{"total.txt"});
}

using WriterDeathTest = WriterTest;

// Each failed write, injected through the table of file operations, in a
// child; the parent then checks what the child left in the folder.
struct Failure {
  const char* What;
  void (*Inject)();
  int Number;
};

// Kept outside the lambdas because a plain function pointer cannot carry captured state.
int Writes;

// A full disk and a successful call that puts nothing both end as 101; another error code, here
// 29, becomes the exit code unchanged.
const Failure Failures[] = {
    {"the third write finds the disk full",
     [] {
       Files.Write = [](SystemFile file, const void* bytes, size_t size, size_t& put) {
         if (++Writes == 3) return put = 0, DiskFull;
         return SystemFileOperations.Write(file, bytes, size, put);
       };
     },
     101},
    {"a write that takes nothing",
     [] { Files.Write = [](SystemFile, const void*, size_t, size_t& put) { return put = 0, 0; }; }, 101},
    {"a write fails otherwise",
     [] { Files.Write = [](SystemFile, const void*, size_t, size_t& put) { return put = 0, 29; }; }, 29},
};

TEST_F(WriterDeathTest, EveryFailedWriteLeavesTheEarlierFileAsItWas) {
  const std::string earlier = "the earlier totals, which must survive\r\n";
  // The second name has no earlier file, so a failure must not create it either.
  for (const char* name : {"total.txt", "new.txt"}) {
    for (const Failure& failure : Failures) {
      std::ofstream(Path("total.txt"), std::ios::binary) << earlier;
      auto write = [&] {
        SetStopReporter(ReportToStandardError);
        Writes = 0;
        failure.Inject();
        WriteTotals(50, Path(name).c_str(), LargeTotals());
        // Reached if WriteTotals returns; exit code 0 then matches none of the expected numbers.
        std::_Exit(0);
      };
      EXPECT_EXIT(write(), ::testing::ExitedWithCode(failure.Number), ReportPattern(failure.Number))
          << failure.What << ", " << name;
      EXPECT_EQ(Contents(Path("total.txt")), earlier) << failure.What << ", " << name;
      EXPECT_EQ(Names(), std::set<std::string>{"total.txt"}) << failure.What << ", " << name;
    }
  }
}

}  // namespace
