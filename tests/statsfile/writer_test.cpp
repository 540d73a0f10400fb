// The write stage: the layout byte for byte, and what every failure leaves
// behind (the earlier file exactly as it was, no temporary file).
#include <gtest/gtest.h>
#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "pooling/float_env.h"
#include "runtime/system_calls.h"
#include "statsfile/writer.h"
#include "test_support.h"

namespace {

const std::string WorkedExample =
    " 1234.5678000003 -3.2500000000\r\n"
    "  2.5000000000  0.1250000000\r\n"
    "  1.0000000000 -0.4321000000\r\n"
    " -0.4321000000  1.0000000000\r\n"
    " 150\r\n";

TotalStats WorkedExampleTotals() {
  TotalStats t{};
  t.Means[1] = ExtendedToReal6(X(1234.5678));
  t.Means[2] = ExtendedToReal6(X(-3.25));
  t.StdDevs[1] = ExtendedToReal6(X(2.5));
  t.StdDevs[2] = ExtendedToReal6(X(0.125));
  t.Correlations[1][2] = t.Correlations[2][1] = ExtendedToReal6(X(-0.4321));
  // Whatever the pooling left on the diagonal, the exact 1 is written there.
  t.Correlations[1][1] = ExtendedToReal6(X(7.0));
  t.Correlations[2][2] = ExtendedToReal6(X(-3.0));
  t.Size = 150;
  return t;
}

// Fifty variables: a file of about 37 kB, handed over in several blocks.
TotalStats LargeTotals() {
  TotalStats t{};
  for (int i = 1; i <= 50; ++i) {
    t.Means[i] = ExtendedToReal6(Extended(100 * i) + X(0.5));
    t.StdDevs[i] = ExtendedToReal6(Extended(i) / 8);
    for (int j = 1; j <= 50; ++j) t.Correlations[i][j] = ExtendedToReal6(Extended(i - j) / 64);
  }
  t.Size = 65535;
  return t;
}

class WriterTest : public ScratchFolderTest {
 protected:
  static std::string Contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
  }

  // The names in the folder, hidden ones included.
  std::set<std::string> Names() const {
    std::set<std::string> names;
    DIR* folder = opendir(Folder.c_str());
    while (dirent* entry = readdir(folder))
      if (std::string(entry->d_name) != "." && std::string(entry->d_name) != "..") names.insert(entry->d_name);
    closedir(folder);
    return names;
  }
};

TEST_F(WriterTest, WritesTheWorkedExampleByteForByte) {
  WriteTotals(2, Path("total.txt").c_str(), WorkedExampleTotals());
  EXPECT_EQ(Contents(Path("total.txt")), WorkedExample);
  EXPECT_EQ(WorkedExample.size(), 128u);
  EXPECT_EQ(Names(), std::set<std::string>{"total.txt"});
}

TEST_F(WriterTest, WritesTwoEmptyLinesAndTheSizeForNoVariables) {
  TotalStats none{};
  WriteTotals(0, Path("total.txt").c_str(), none);
  EXPECT_EQ(Contents(Path("total.txt")), "\r\n\r\n 0\r\n");
}

TEST_F(WriterTest, NeverCutsAWideValue) {
  TotalStats t{};
  t.Means[1] = ExtendedToReal6(X(-2.5e37));
  t.StdDevs[1] = ExtendedToReal6(X(123456789.123));
  t.Size = 1;
  WriteTotals(1, Path("total.txt").c_str(), t);
  EXPECT_EQ(Contents(Path("total.txt")),
            " -2.49999999999979547E+0037\r\n 123456789.1230468750\r\n  1.0000000000\r\n 1\r\n");
}

TEST_F(WriterTest, ReplacesAnExistingFileKeepingItsPermissions) {
  std::ofstream(Path("total.txt")) << "the earlier totals";
  ASSERT_EQ(chmod(Path("total.txt").c_str(), 0640), 0);
  WriteTotals(2, Path("total.txt").c_str(), WorkedExampleTotals());
  EXPECT_EQ(Contents(Path("total.txt")), WorkedExample);
  struct stat info;
  ASSERT_EQ(stat(Path("total.txt").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  EXPECT_EQ(Names(), std::set<std::string>{"total.txt"});
}

TEST_F(WriterTest, ReplacesTheFileALinkPointsToAndKeepsTheLink) {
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

TEST_F(WriterTest, WritesDevicesDirectly) {
  WriteTotals(2, "/dev/null", WorkedExampleTotals());
  EXPECT_TRUE(Names().empty());
}

TEST_F(WriterTest, WritesStandardOutputForTheEmptyName) {
  auto [output, code] = RunCapturingStandardOutput([] {
    WriteTotals(2, "", WorkedExampleTotals());
    _exit(0);
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(output, WorkedExample);
}

using WriterDeathTest = WriterTest;

// Each failure, injected through the system-call table, in a child; the
// parent then checks what the child left in the folder.
struct Failure {
  const char* What;
  void (*Inject)();
  int Number;
};

int Writes;

const Failure Failures[] = {
    {"the third write finds the disk full",
     [] {
       Sys.Write = [](int fd, const void* data, size_t count) -> ssize_t {
         if (++Writes == 3) return errno = ENOSPC, -1;
         return write(fd, data, count);
       };
     },
     101},
    {"a write that takes nothing", [] { Sys.Write = [](int, const void*, size_t) -> ssize_t { return 0; }; }, 101},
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

TEST_F(WriterDeathTest, EveryFailureLeavesTheEarlierFileAsItWas) {
  const std::string earlier = "the earlier totals, which must survive\r\n";
  for (const Failure& failure : Failures) {
    std::ofstream(Path("total.txt"), std::ios::binary) << earlier;
    auto write = [&] {
      SetStopReporter(ReportToStandardError);
      Writes = 0;
      failure.Inject();
      WriteTotals(50, Path("total.txt").c_str(), LargeTotals());
      _exit(0);
    };
    EXPECT_EXIT(write(), ::testing::ExitedWithCode(failure.Number), ReportPattern(failure.Number)) << failure.What;
    EXPECT_EQ(Contents(Path("total.txt")), earlier) << failure.What;
    EXPECT_EQ(Names(), std::set<std::string>{"total.txt"}) << failure.What;
  }
}

TEST_F(WriterDeathTest, AReadOnlyFileIsRefusedAsAPlainCreateWouldRefuseIt) {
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

TEST_F(WriterDeathTest, AFailedCreateStopsWithTheSystemsNumber) {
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
TEST_F(WriterDeathTest, ARenameThatFailsOrWouldSplitLinksRewritesTheFileInPlace) {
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
      if (c.RenameFails) Sys.Rename = [](const char*, const char*) { return errno = EBUSY, -1; };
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
// temporary file beside it; one before (the file's opening refused) leaves
// the earlier file and no temporary file.
TEST_F(WriterDeathTest, AFailedRewriteInPlaceKeepsTheCompleteTemporaryFile) {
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
  auto write = [&](bool openFails) {
    SetStopReporter(ReportToStandardError);
    static bool failOpen;
    failOpen = openFails;
    Sys.Open = [](const char* path, int flags, mode_t mode) {
      if (failOpen && (flags & O_TRUNC)) return errno = EACCES, -1;
      return open(path, flags, mode);
    };
    // The writes of the temporary file succeed; the first to the file fails.
    Sys.Write = [](int fd, const void* data, size_t count) -> ssize_t {
      char link[64];
      std::string fdPath = "/proc/self/fd/" + std::to_string(fd);
      ssize_t n = readlink(fdPath.c_str(), link, sizeof link);
      if (n >= 9 && std::string(link, size_t(n)).find("/total.txt") != std::string::npos) return errno = ENOSPC, -1;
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
