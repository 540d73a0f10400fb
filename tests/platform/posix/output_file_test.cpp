// The output file on POSIX: how an existing file is replaced (its permission
// bits and the symbolic link that names it are kept), what is written
// directly (devices, standard output), and what every failure of the room's
// own calls leaves behind (the earlier file as it was, no temporary file).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <fstream>
#include <set>
#include <string>

#include "platform/posix/system_calls.h"
#include "posix_support.h"
#include "statsfile/totals_examples.h"
#include "statsfile/writer.h"
#include "test_support.h"

namespace {

// The file of a descriptor as the kernel names it.
std::string FileOf(int fd) {
  char link[PATH_MAX];
  ssize_t n = readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), link, sizeof link);
  return n > 0 ? std::string(link, size_t(n)) : std::string();
}

bool IsTemporary(int fd) { return FileOf(fd).find(".bimix-") != std::string::npos; }

class OutputFileTest : public ScratchFolderTest {
 protected:
  void TearDown() override {
    Sys = RealSystemCalls;
    ScratchFolderTest::TearDown();
  }
};

TEST_F(OutputFileTest, ReplacesAnExistingFileKeepingItsPermissions) {
  std::ofstream(Path("total.txt")) << "the earlier totals";
  ASSERT_EQ(chmod(Path("total.txt").c_str(), 0640), 0);
  WriteTotals(2, Path("total.txt").c_str(), WorkedExampleTotals());
  EXPECT_EQ(Contents(Path("total.txt")), WorkedExample);
  struct stat info;
  ASSERT_EQ(stat(Path("total.txt").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  EXPECT_EQ(Names(), std::set<std::string>{"total.txt"});
}

TEST_F(OutputFileTest, ReplacesTheFileALinkPointsToAndKeepsTheLink) {
  ASSERT_EQ(mkdir(Path("kept").c_str(), 0755), 0);
  std::ofstream(Path("kept/total.txt")) << "the earlier totals";
  ASSERT_EQ(symlink("kept/total.txt", Path("link.txt").c_str()), 0);
  WriteTotals(2, Path("link.txt").c_str(), WorkedExampleTotals());
  struct stat info;
  ASSERT_EQ(lstat(Path("link.txt").c_str(), &info), 0);
  EXPECT_TRUE(S_ISLNK(info.st_mode));
  EXPECT_EQ(Contents(Path("kept/total.txt")), WorkedExample);
  // A link to a file that does not exist yet makes that file.
  ASSERT_EQ(symlink("kept/new.txt", Path("dangling.txt").c_str()), 0);
  WriteTotals(2, Path("dangling.txt").c_str(), WorkedExampleTotals());
  EXPECT_EQ(Contents(Path("kept/new.txt")), WorkedExample);
}

TEST_F(OutputFileTest, WritesDevicesDirectly) {
  WriteTotals(2, "/dev/null", WorkedExampleTotals());
  EXPECT_TRUE(Names().empty());
}

TEST_F(OutputFileTest, WritesStandardOutputForTheEmptyName) {
  auto [output, code] = RunCapturingStandardOutput([] {
    WriteTotals(2, "", WorkedExampleTotals());
    _exit(0);
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(output, WorkedExample);
}

using OutputFileDeathTest = OutputFileTest;

// Each failure of the room's own calls, injected through its table, in a
// child; the parent then checks what the child left in the folder.
struct Failure {
  const char* What;
  void (*Inject)();
  int Number;
};

const Failure Failures[] = {
    {"a write finds the disk full",
     [] { Sys.Write = [](int, const void*, size_t) -> ssize_t { return errno = ENOSPC, -1; }; }, 101},
    {"a write fails otherwise",
     [] { Sys.Write = [](int, const void*, size_t) -> ssize_t { return errno = EIO, -1; }; }, EIO},
    {"the close fails",
     [] {
       Sys.Close = [](int fd) {
         close(fd);
         return errno = EIO, -1;
       };
     },
     EIO},
    {"the close finds the quota used up",
     [] {
       Sys.Close = [](int fd) {
         close(fd);
         return errno = EDQUOT, -1;
       };
     },
     101},
};

TEST_F(OutputFileDeathTest, EveryFailureLeavesTheEarlierFileAsItWas) {
  const std::string earlier = "the earlier totals, which must survive\r\n";
  for (const Failure& failure : Failures) {
    std::ofstream(Path("total.txt"), std::ios::binary) << earlier;
    auto write = [&] {
      SetStopReporter(ReportToStandardError);
      failure.Inject();
      WriteTotals(50, Path("total.txt").c_str(), LargeTotals());
      _exit(0);
    };
    EXPECT_EXIT(write(), ::testing::ExitedWithCode(failure.Number), ReportPattern(failure.Number)) << failure.What;
    EXPECT_EQ(Contents(Path("total.txt")), earlier) << failure.What;
    EXPECT_EQ(Names(), std::set<std::string>{"total.txt"}) << failure.What;
  }
}

TEST_F(OutputFileDeathTest, AReadOnlyFileIsRefusedAsAPlainCreateWouldRefuseIt) {
  ASSERT_EQ(chmod(Folder.c_str(), 0777), 0);
  std::ofstream(Path("total.txt")) << "protected";
  ASSERT_EQ(chmod(Path("total.txt").c_str(), 0444), 0);
  auto write = [&] {
    SetStopReporter(ReportToStandardError);
    // Permissions bind every user but root: write as an ordinary one.
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(90);
    WriteTotals(2, Path("total.txt").c_str(), WorkedExampleTotals());
    _exit(0);
  };
  EXPECT_EXIT(write(), ::testing::ExitedWithCode(EACCES), ReportPattern(EACCES));
  EXPECT_EQ(Contents(Path("total.txt")), "protected");
  EXPECT_EQ(Names(), std::set<std::string>{"total.txt"});
}

TEST_F(OutputFileDeathTest, AFailedCreateStopsWithTheSystemsNumber) {
  std::ofstream(Path("a.txt")) << "a file";
  ASSERT_EQ(mkdir(Path("folder").c_str(), 0755), 0);
  const struct {
    std::string Name;
    int Number;
  } cases[] = {
      {Path("a.txt/total.txt"), ENOTDIR},
      {Path("missing/total.txt"), ENOENT},
      {Path("folder"), EISDIR},
      {"/dev/full", 101},
  };
  for (const auto& c : cases) {
    auto write = [&] {
      SetStopReporter(ReportToStandardError);
      WriteTotals(50, c.Name.c_str(), LargeTotals());
      _exit(0);
    };
    EXPECT_EXIT(write(), ::testing::ExitedWithCode(c.Number), ReportPattern(c.Number)) << c.Name;
  }
  EXPECT_EQ(Names(), (std::set<std::string>{"a.txt", "folder"}));
}

// Where the rename cannot put the new file in place, or would split the
// earlier file's hard links, the earlier file is rewritten in place from the
// complete temporary file: the same name and inode, every link showing the
// new content, no temporary file left.
TEST_F(OutputFileDeathTest, ARenameThatFailsOrWouldSplitLinksRewritesTheFileInPlace) {
  const struct {
    const char* What;
    bool Linked;
    bool RenameFails;
  } cases[] = {{"the rename fails", false, true}, {"a second hard link", true, false}};
  for (const auto& c : cases) {
    unlink(Path("other.txt").c_str());
    std::ofstream(Path("total.txt"), std::ios::binary) << "the earlier totals";
    if (c.Linked) {
      ASSERT_EQ(link(Path("total.txt").c_str(), Path("other.txt").c_str()), 0);
    }
    struct stat before;
    ASSERT_EQ(stat(Path("total.txt").c_str(), &before), 0);
    auto write = [&] {
      SetStopReporter(ReportToStandardError);
      if (c.RenameFails) Sys.Renameat = [](int, const char*, int, const char*) { return errno = EBUSY, -1; };
      WriteTotals(50, Path("total.txt").c_str(), LargeTotals());
      _exit(0);
    };
    EXPECT_EXIT(write(), ::testing::ExitedWithCode(0), "") << c.What;
    struct stat after;
    ASSERT_EQ(stat(Path("total.txt").c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino) << c.What;
    const std::string expected = Contents(Path("total.txt"));
    EXPECT_EQ(expected.size(), 36603u) << c.What;
    const std::set<std::string> names = c.Linked ? std::set<std::string>{"other.txt", "total.txt"}
                                                  : std::set<std::string>{"total.txt"};
    if (c.Linked) {
      EXPECT_TRUE(Contents(Path("other.txt")) == expected) << c.What;
    }
    EXPECT_EQ(Names(), names) << c.What;
  }
}

// A failure while the file is rewritten in place leaves the complete
// temporary file beside it; one before (the file's cutting refused) leaves
// the earlier file and no temporary file.
TEST_F(OutputFileDeathTest, AFailedRewriteInPlaceKeepsTheCompleteTemporaryFile) {
  std::ofstream(Path("reference.txt"), std::ios::binary) << "";
  auto reference = [&] {
    WriteTotals(50, Path("reference.txt").c_str(), LargeTotals());
    _exit(0);
  };
  EXPECT_EXIT(reference(), ::testing::ExitedWithCode(0), "");
  const std::string totals = Contents(Path("reference.txt"));
  unlink(Path("reference.txt").c_str());
  const std::string earlier = "the earlier totals";
  std::ofstream(Path("total.txt"), std::ios::binary) << earlier;
  ASSERT_EQ(link(Path("total.txt").c_str(), Path("other.txt").c_str()), 0);
  auto write = [&](bool cutFails) {
    SetStopReporter(ReportToStandardError);
    if (cutFails) Sys.Ftruncate = [](int, off_t) { return errno = EACCES, -1; };
    // The writes of the temporary file succeed; the first to the file fails.
    Sys.Write = [](int fd, const void* data, size_t count) -> ssize_t {
      if (!IsTemporary(fd)) return errno = ENOSPC, -1;
      return ::write(fd, data, count);
    };
    WriteTotals(50, Path("total.txt").c_str(), LargeTotals());
    _exit(0);
  };
  EXPECT_EXIT(write(true), ::testing::ExitedWithCode(EACCES), ReportPattern(EACCES));
  EXPECT_EQ(Contents(Path("total.txt")), earlier);
  EXPECT_EQ(Names(), (std::set<std::string>{"other.txt", "total.txt"}));

  EXPECT_EXIT(write(false), ::testing::ExitedWithCode(101), ReportPattern(101));
  std::set<std::string> names = Names();
  ASSERT_EQ(names.size(), 3u);
  names.erase("other.txt");
  names.erase("total.txt");
  const std::string temporary = *names.begin();
  EXPECT_EQ(temporary.rfind(".total.txt.bimix-", 0), 0u) << temporary;
  EXPECT_TRUE(Contents(Path(temporary)) == totals);
}

}  // namespace
