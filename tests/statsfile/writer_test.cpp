// The write stage: the layout byte for byte, and what a failed write leaves
// behind (the earlier file exactly as it was, no temporary file).
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <set>
#include <string>

#include "platform/files.h"
#include "statsfile/totals_examples.h"
#include "statsfile/writer.h"
#include "test_support.h"

namespace {

class WriterTest : public ScratchFolderTest {
 protected:
  // Writes the totals of n variables to name through the test's file
  // operations; the outcome as text.
  std::string WriteTo(const std::string& name, int n, const TotalStats& totals, InterruptHook hook = {}) {
    return OutcomeText(WriteTotals(*File, Ops, hook, n, Path(name).c_str(), totals));
  }
  std::unique_ptr<TextOutput> File{new TextOutput};
};

TEST_F(WriterTest, WritesTheWorkedExampleByteForByte) {
  EXPECT_EQ(WriteTo("total.txt", 2, WorkedExampleTotals()), "done");
  EXPECT_EQ(Contents(Path("total.txt")), WorkedExample);
  EXPECT_EQ(WorkedExample.size(), 128u);
  EXPECT_EQ(Names(), std::set<std::string>{"total.txt"});
}

TEST_F(WriterTest, WritesTwoEmptyLinesAndTheSizeForNoVariables) {
  TotalStats none{};
  EXPECT_EQ(WriteTo("total.txt", 0, none), "done");
  EXPECT_EQ(Contents(Path("total.txt")), "\r\n\r\n 0\r\n");
}

TEST_F(WriterTest, NeverCutsAWideValue) {
  TotalStats t{};
  t.Means[1] = Narrowed(X(-2.5e37));
  t.StdDevs[1] = Narrowed(X(123456789.123));
  t.Size = 1;
  EXPECT_EQ(WriteTo("total.txt", 1, t), "done");
  EXPECT_EQ(Contents(Path("total.txt")),
            " -2.49999999999979547E+0037\r\n 123456789.1230468750\r\n  1.0000000000\r\n 1\r\n");
}

TEST_F(WriterTest, ReplacesAnExistingFile) {
  std::ofstream(Path("total.txt"), std::ios::binary) << "the earlier totals";
  EXPECT_EQ(WriteTo("total.txt", 2, WorkedExampleTotals()), "done");
  EXPECT_EQ(Contents(Path("total.txt")), WorkedExample);
  EXPECT_EQ(Names(), std::set<std::string>{"total.txt"});
}

// Each failure, made through the test's table of file operations (or the
// hook), and what it leaves in the folder.
int Writes;

TEST_F(WriterTest, EveryFailureBeforeTheCommitLeavesTheEarlierFileAsItWas) {
  const struct {
    const char* What;
    void (*Inject)(FileOperations& ops);
    bool Break;
    std::string Outcome;
  } failures[] = {
      {"the third write finds the disk full",
       [](FileOperations& ops) {
         ops.Write = [](SystemFile file, const void* bytes, size_t size, size_t& put) {
           if (++Writes == 3) return put = 0, DiskFull;
           return SystemFileOperations.Write(file, bytes, size, put);
         };
       },
       false, "stop 101"},
      {"a write that takes nothing",
       [](FileOperations& ops) { ops.Write = [](SystemFile, const void*, size_t, size_t& put) { return put = 0, 0; }; },
       false, "stop 101"},
      {"a write fails otherwise",
       [](FileOperations& ops) { ops.Write = [](SystemFile, const void*, size_t, size_t& put) { return put = 0, 29; }; },
       false, "stop 29"},
      {"the create fails", [](FileOperations& ops) { ops.CreateOutput = [](const char*, OpenedOutput&) { return 13; }; },
       false, "stop 13"},
      {"the commit fails",
       [](FileOperations& ops) {
         ops.CommitOutput = [](OpenedOutput& output) {
           SystemFileOperations.AbandonOutput(output);
           return 5;
         };
       },
       false, "stop 5"},
      {"a write interrupted, and the hook says break",
       [](FileOperations& ops) {
         ops.Write = [](SystemFile, const void*, size_t, size_t& put) { return put = 0, FileInterrupted; };
       },
       true, "break"},
      {"a break before the first block", [](FileOperations&) {}, true, "break"},
  };
  const std::string earlier = "the earlier totals, which must survive\r\n";
  for (const char* name : {"total.txt", "new.txt"}) {
    for (const auto& failure : failures) {
      std::ofstream(Path("total.txt"), std::ios::binary) << earlier;
      Writes = 0;
      Ops = SystemFileOperations;
      failure.Inject(Ops);
      const InterruptHook hook{failure.Break ? [](void*) { return true; } : [](void*) { return false; }, nullptr};
      EXPECT_EQ(WriteTo(name, 50, LargeTotals(), hook), failure.Outcome) << failure.What << ", " << name;
      EXPECT_EQ(Contents(Path("total.txt")), earlier) << failure.What << ", " << name;
      EXPECT_EQ(Names(), std::set<std::string>{"total.txt"}) << failure.What << ", " << name;
    }
  }
}

// After the commit point of a direct output (standard output here, which the
// test's table keeps in memory), the hook is asked only where a write was
// interrupted (one that waited for a pipe or a device): no, and the write is
// taken up again; yes, and the writing ends with a break, for no file is cut
// short there.
TEST_F(WriterTest, AfterTheCommitPointOnlyAnInterruptedWriteAsksTheHook) {
  static int interruptions, asked;
  static bool breaking;
  static std::string written;
  for (const bool stop : {false, true}) {
    SCOPED_TRACE(stop ? "the hook says break" : "the hook says go on");
    interruptions = 2, asked = 0, breaking = stop;
    written.clear();
    Ops.Write = [](SystemFile, const void* bytes, size_t size, size_t& put) {
      if (interruptions > 0) return --interruptions, put = 0, FileInterrupted;
      written.append(static_cast<const char*>(bytes), size);
      return put = size, 0;
    };
    // Asked once before the first block (no), then at each interruption.
    const InterruptHook counting{[](void*) { return ++asked > 1 && breaking; }, nullptr};
    TextOutput& file = *File;
    ASSERT_TRUE(CreateTextOutput(file, Ops, counting, "").Ok());
    const std::string text = "committed bytes\r\n";
    EXPECT_TRUE(WriteOutputBytes(file, text.data(), text.size()).Ok());
    const Outcome closed = CloseTextOutput(file);
    if (stop) {
      EXPECT_EQ(OutcomeText(closed), "break");
      EXPECT_EQ(asked, 2);
      EXPECT_EQ(written, "");
    } else {
      EXPECT_TRUE(closed.Ok());
      EXPECT_EQ(asked, 3);
      EXPECT_EQ(interruptions, 0);
      EXPECT_EQ(written, text);
    }
  }
}

}  // namespace
