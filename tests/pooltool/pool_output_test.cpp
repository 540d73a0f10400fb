// bimix-pool's output file: written through the platform's output-file
// operations, so a failure before the commit point leaves the earlier file
// and no temporary file, and is reported on standard error.
#include <gtest/gtest.h>

#include "pooltool/pool_output.h"
#include "test_support.h"

namespace {

using PoolOutputTest = ScratchFolderTest;

TEST_F(PoolOutputTest, ReplacesAnExistingFileWithoutAQuestion) {
  std::ofstream(Path("total.txt"), std::ios::binary) << "the earlier totals";
  EXPECT_TRUE(WritePoolOutput(Path("total.txt").c_str(), "new\r\n", 5));
  EXPECT_EQ(Contents(Path("total.txt")), "new\r\n");
  EXPECT_EQ(Names(), std::set<std::string>{"total.txt"});
}

int Writes;

TEST_F(PoolOutputTest, AFailedWriteLeavesTheEarlierFile) {
  const std::string earlier = "the earlier totals\r\n", large(100000, 'x');
  const struct {
    const char* What;
    decltype(FileOperations::Write) Write;
    const char* Message;
  } failures[] = {
      {"the second write finds the disk full",
       [](SystemFile file, const void* bytes, size_t size, size_t& put) {
         if (++Writes == 2) return put = 0, DiskFull;
         return SystemFileOperations.Write(file, bytes, size < 4096 ? size : 4096, put);
       },
       "cannot write: the storage is full (error 101)"},
      {"a write fails with the system's error 28",
       [](SystemFile, const void*, size_t, size_t& put) { return put = 0, 28; }, "cannot write: system error 28"},
  };
  for (const char* name : {"total.txt", "new.txt"}) {
    for (const auto& failure : failures) {
      std::ofstream(Path("total.txt"), std::ios::binary) << earlier;
      Writes = 0;
      Ops = SystemFileOperations;
      Ops.Write = failure.Write;
      testing::internal::CaptureStderr();
      EXPECT_FALSE(WritePoolOutput(Path(name).c_str(), large.data(), large.size(), Ops)) << failure.What;
      const std::string said = testing::internal::GetCapturedStderr();
      EXPECT_EQ(said, "bimix-pool: '" + Path(name) + "': " + failure.Message + "\n") << failure.What;
      EXPECT_EQ(Contents(Path("total.txt")), earlier) << failure.What << ", " << name;
      EXPECT_EQ(Names(), std::set<std::string>{"total.txt"}) << failure.What << ", " << name;
    }
  }
}

TEST_F(PoolOutputTest, AFailedCreateIsReported) {
  testing::internal::CaptureStderr();
  EXPECT_FALSE(WritePoolOutput(Path("missing/total.txt").c_str(), "x", 1));
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("bimix-pool: '" + Path("missing/total.txt") + "': cannot create: system error "),
            std::string::npos)
      << said;
}

}  // namespace
