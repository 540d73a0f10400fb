// The output file on POSIX among other users and other writers: temporary
// names that nobody can lay a file in the way of, the folder's default ACL
// and inherited flags that must not reach the replaced file, the earlier
// file's own flags, a folder that can be written but not read, writers of
// the same file that take turns, a name that another writer replaced
// meanwhile, the room of a direct write made sure of before the file
// changes, and the temporary file that is named where it stays.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>

#include "platform/posix/system_calls.h"
#include "platform/posix/temporary_name.h"
#include "platform/run_write.h"
#include "statsfile/leftover_notice.h"
#include "statsfile/totals_examples.h"
#include "statsfile/whole_output.h"
#include "test_support.h"

namespace {

bool IsTemporaryName(const std::string& name) { return name.find(".bimix-") != std::string::npos; }

std::string FileOf(int fd) {
  char link[4096];
  ssize_t n = readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), link, sizeof link);
  return n > 0 ? std::string(link, size_t(n)) : std::string();
}

ino_t InodeOf(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

int OpenDescriptors() {
  int count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++count;
  return count;
}

class OutputNeighboursTest : public ScratchFolderTest {
 protected:
  void TearDown() override {
    Sys = RealSystemCalls;
    ScratchFolderTest::TearDown();
  }

  // The whole of content through the output operations, as the library
  // writes it; the temporary file it left, if any, in left.
  int Put(const std::string& name, const std::string& content, OutputLeftover* left = nullptr) {
    OutputStep failed;
    PendingOutput* state = NewPendingOutput();
    const int outcome = PutWholeOutput(SystemFileOperations, name.c_str(), content.data(), content.size(),
                                       InterruptHook{}, &failed, state, left);
    if (left != nullptr && left->Path != nullptr) {
      Left = left->Path;
      left->Path = Left.c_str();
    }
    FreePendingOutput(state);
    return outcome;
  }

  std::string Left;
};

// The names are ".<entry>.bimix-<12 random letters and digits>", the entry
// cut (never inside a UTF-8 sequence) to the folder's limit on a name.
TEST_F(OutputNeighboursTest, TemporaryNamesFitTheFoldersLimit) {
  const char random[] = "0123456789ab";
  const struct {
    std::string Entry;
    size_t Limit;
    std::string Name;  // empty: no name fits
  } cases[] = {
      {"total.txt", 255, ".total.txt.bimix-0123456789ab"},
      {std::string(250, 'a'), 255, "." + std::string(235, 'a') + ".bimix-0123456789ab"},
      {"total.txt", 24, ".tota.bimix-0123456789ab"},
      {"\xC3\xA9\xC3\xA9.txt", 23, ".\xC3\xA9.bimix-0123456789ab"},  // the second é goes whole
      {"total.txt", 20, "..bimix-0123456789ab"},
      {"total.txt", 19, ""},
      {"total.txt", 12, ""},
  };
  for (const auto& c : cases) {
    char out[NAME_MAX + 1];
    const bool fits = FormTemporaryName(c.Entry.c_str(), c.Limit, random, out);
    EXPECT_EQ(fits, !c.Name.empty()) << c.Entry << " in " << c.Limit;
    if (fits) {
      EXPECT_EQ(std::string(out), c.Name) << c.Limit;
    }
  }
}

// The unguessable part comes from the kernel's random source, anew for each
// attempt: files that another user laid in a sticky world-writable folder
// under the names a run draws never stop it, and stay as they were.
TEST_F(OutputNeighboursTest, FilesLaidUnderTemporaryNamesDoNotStopARun) {
  if (geteuid() != 0) GTEST_SKIP() << "another user's files are laid by root";
  ASSERT_EQ(chmod(Folder.c_str(), 01777), 0);
  std::ofstream(Path("total.txt")) << "the earlier totals";
  auto write = [&] {
    SetStopReporter(ReportToStandardError);
    static int draws, tries;
    // The kernel's bytes, counted; the first three names drawn are taken by
    // another user just before the run tries them.
    Sys.Getrandom = [](void* buffer, size_t count) -> ssize_t {
      ++draws;
      return RealSystemCalls.Getrandom(buffer, count);
    };
    Sys.Openat = [](int folder, const char* name, int flags, mode_t mode) {
      if (IsTemporaryName(name) && ++tries <= 3) {
        int laid = openat(folder, name, O_WRONLY | O_CREAT | O_EXCL, 0644);
        if (laid < 0 || ::write(laid, "another user's", 14) != 14 || fchown(laid, 65533, 65533) != 0) _exit(92);
        close(laid);
      }
      return openat(folder, name, flags, mode);
    };
    WriteTotals(2, Path("total.txt").c_str(), WorkedExampleTotals());
    _exit(draws == 4 && tries == 4 ? 0 : 91);
  };
  EXPECT_EXIT(write(), ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(Contents(Path("total.txt")), WorkedExample);
  std::set<std::string> laid = Names();
  laid.erase("total.txt");
  ASSERT_EQ(laid.size(), 3u);
  for (const std::string& name : laid) {
    EXPECT_EQ(name.rfind(".total.txt.bimix-", 0), 0u) << name;
    EXPECT_EQ(Contents(Path(name)), "another user's");
    struct stat info;
    ASSERT_EQ(stat(Path(name).c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, 65533u);
  }
}

// The system.posix_acl_* value of user::rw- user:65533:rwx group::r-x
// mask::rwx other::---.
std::string AclGivingAnotherUserAll() {
  struct Entry {
    uint16_t Tag, Permissions;
    uint32_t Id;
  };
  const struct {
    uint32_t Version = 2;
    Entry Entries[5] = {{0x01, 7, ~0u}, {0x02, 7, 65533}, {0x04, 5, ~0u}, {0x10, 7, ~0u}, {0x20, 0, ~0u}};
  } acl;
  return std::string(reinterpret_cast<const char*>(&acl), sizeof acl);
}

// A new file takes the folder's default ACL: the temporary file would give
// the replaced file rights that the earlier one did not have.  The replaced
// file ends with exactly the earlier file's ACL (none) and mode.
TEST_F(OutputNeighboursTest, TheFoldersDefaultAclDoesNotReachTheReplacedFile) {
  ASSERT_EQ(mkdir(Path("shared").c_str(), 0775), 0);
  std::ofstream(Path("shared/p.txt")) << "the earlier totals";
  ASSERT_EQ(chmod(Path("shared/p.txt").c_str(), 0640), 0);
  const std::string acl = AclGivingAnotherUserAll();
  if (setxattr(Path("shared").c_str(), "system.posix_acl_default", acl.data(), acl.size(), 0) != 0)
    GTEST_SKIP() << "the file system keeps no ACLs: " << strerror(errno);
  WriteTotals(2, Path("shared/p.txt").c_str(), WorkedExampleTotals());
  EXPECT_EQ(Contents(Path("shared/p.txt")), WorkedExample);
  char value[256];
  EXPECT_EQ(getxattr(Path("shared/p.txt").c_str(), "system.posix_acl_access", value, sizeof value), -1);
  EXPECT_EQ(errno, ENODATA);
  struct stat info;
  ASSERT_EQ(stat(Path("shared/p.txt").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  // A new name takes the default ACL, as a plain create's file does.
  WriteTotals(2, Path("shared/new.txt").c_str(), WorkedExampleTotals());
  EXPECT_GT(getxattr(Path("shared/new.txt").c_str(), "system.posix_acl_access", value, sizeof value), 0);
}

// The earlier file's flags (chattr +d +S +A) are carried to the file that
// replaces it, and the flags that a new file inherits from its folder but
// the earlier file did not have are not.
TEST_F(OutputNeighboursTest, InodeFlagsEndAsTheEarlierFilesWere) {
  ASSERT_EQ(mkdir(Path("flagged").c_str(), 0755), 0);
  auto setFlags = [](const std::string& path, int flags) {
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK);
    int done = fd >= 0 ? ioctl(fd, FS_IOC_SETFLAGS, &flags) : -1;
    if (fd >= 0) close(fd);
    return done == 0;
  };
  auto flagsOf = [](const std::string& path) {
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK);
    int flags = 0;
    if (fd < 0 || ioctl(fd, FS_IOC_GETFLAGS, &flags) != 0) flags = -1;
    if (fd >= 0) close(fd);
    return flags & (FS_NODUMP_FL | FS_SYNC_FL | FS_NOATIME_FL);
  };
  std::ofstream(Path("flagged/with.txt")) << "the earlier totals";
  std::ofstream(Path("flagged/without.txt")) << "the earlier totals";
  const int three = FS_NODUMP_FL | FS_SYNC_FL | FS_NOATIME_FL;
  if (!setFlags(Path("flagged/with.txt"), three))
    GTEST_SKIP() << "no inode flags here (root and a file system that keeps them): " << strerror(errno);
  // New files in the folder inherit +d.
  ASSERT_TRUE(setFlags(Path("flagged"), FS_NODUMP_FL));
  WriteTotals(2, Path("flagged/with.txt").c_str(), WorkedExampleTotals());
  WriteTotals(2, Path("flagged/without.txt").c_str(), WorkedExampleTotals());
  EXPECT_EQ(flagsOf(Path("flagged/with.txt")), three);
  EXPECT_EQ(flagsOf(Path("flagged/without.txt")), 0);
  EXPECT_EQ(Contents(Path("flagged/with.txt")), WorkedExample);
  EXPECT_EQ(Contents(Path("flagged/without.txt")), WorkedExample);
}

// A folder that its user may write in but not read, and append-only: its
// flag is found without reading it, and the file is written directly, so no
// temporary file is left that could never be removed.
TEST_F(OutputNeighboursTest, AnAppendOnlyFolderThatCannotBeReadGetsNoTemporaryFile) {
  if (geteuid() != 0) GTEST_SKIP() << "an append-only folder is made by root";
  ASSERT_EQ(chmod(Folder.c_str(), 0755), 0);
  ASSERT_EQ(mkdir(Path("log").c_str(), 0300), 0);
  ASSERT_EQ(chown(Path("log").c_str(), 65534, 65534), 0);
  std::ofstream(Path("log/total.txt")) << "the earlier totals";
  ASSERT_EQ(chown(Path("log/total.txt").c_str(), 65534, 65534), 0);
  const ino_t before = InodeOf(Path("log/total.txt"));
  int folder = open(Path("log").c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(folder, 0);
  int flags = 0;
  if (ioctl(folder, FS_IOC_GETFLAGS, &flags) != 0 ||
      (flags |= FS_APPEND_FL, ioctl(folder, FS_IOC_SETFLAGS, &flags)) != 0) {
    close(folder);
    GTEST_SKIP() << "no append-only folder here: " << strerror(errno);
  }
  auto write = [&](const char* name) {
    SetStopReporter(ReportToStandardError);
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(90);
    WriteTotals(2, Path(name).c_str(), WorkedExampleTotals());
    _exit(0);
  };
  EXPECT_EXIT(write("log/total.txt"), ::testing::ExitedWithCode(0), "");
  EXPECT_EXIT(write("log/new.txt"), ::testing::ExitedWithCode(0), "");
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(Path("log"))) names.insert(entry.path().filename());
  flags &= ~FS_APPEND_FL;
  EXPECT_EQ(ioctl(folder, FS_IOC_SETFLAGS, &flags), 0);
  close(folder);
  EXPECT_EQ(names, (std::set<std::string>{"new.txt", "total.txt"}));
  EXPECT_EQ(Contents(Path("log/total.txt")), WorkedExample);
  EXPECT_EQ(Contents(Path("log/new.txt")), WorkedExample);
  EXPECT_EQ(InodeOf(Path("log/total.txt")), before);
}

// A temporary file whose removal fails (the folder became append-only
// meanwhile) is named: by LeftoverOf, and on standard error by the programs.
TEST_F(OutputNeighboursTest, ATemporaryFileThatCannotBeRemovedIsNamed) {
  std::ofstream(Path("total.txt")) << "the earlier totals";
  ASSERT_EQ(link(Path("total.txt").c_str(), Path("other.txt").c_str()), 0);
  Sys.Unlinkat = [](int folder, const char* name, int flags) {
    return IsTemporaryName(name) ? (errno = EPERM, -1) : unlinkat(folder, name, flags);
  };
  OutputLeftover left{};
  EXPECT_EQ(Put(Path("total.txt"), "the new totals", &left), 0);
  ASSERT_NE(left.Path, nullptr);
  EXPECT_FALSE(left.Complete);
  const std::string path = left.Path;
  EXPECT_EQ(path.rfind(Path(".total.txt.bimix-"), 0), 0u) << path;
  EXPECT_EQ(Contents(path), "the new totals");
  EXPECT_EQ(Contents(Path("other.txt")), "the new totals");
  char notice[LeftoverNoticeCapacity];
  LeftoverNotice(left, "total.txt", notice, sizeof notice);
  EXPECT_EQ(std::string(notice), "the temporary file " + path + " could not be removed");

  auto write = [&] {
    Sys.Unlinkat = [](int folder, const char* name, int flags) {
      return IsTemporaryName(name) ? (errno = EPERM, -1) : unlinkat(folder, name, flags);
    };
    WriteTotals(2, Path("total.txt").c_str(), WorkedExampleTotals());
    _exit(0);
  };
  EXPECT_EXIT(write(), ::testing::ExitedWithCode(0), "the temporary file " + Folder + "/\\.total\\.txt\\.bimix-\\w+ could not be removed\n");
}

// A failure after the file's first byte changed, where the file system
// could not reserve the room: the stop names the part-written file and the
// temporary file that holds the complete totals.
TEST_F(OutputNeighboursTest, APartWrittenFileIsNamedWithTheCompleteTemporaryFile) {
  std::ofstream(Path("total.txt")) << "the earlier totals";
  ASSERT_EQ(link(Path("total.txt").c_str(), Path("other.txt").c_str()), 0);
  auto write = [&] {
    SetStopReporter(ReportToStandardError);
    Sys.Fallocate = [](int, int, off_t, off_t) { return errno = EOPNOTSUPP, -1; };
    // The first write to the file finds the disk full.
    Sys.Write = [](int fd, const void* data, size_t count) -> ssize_t {
      const std::string file = FileOf(fd);
      if (file.size() > 10 && file.substr(file.size() - 10) == "/total.txt") return errno = ENOSPC, -1;
      return ::write(fd, data, count);
    };
    WriteTotals(50, Path("total.txt").c_str(), LargeTotals());
    _exit(0);
  };
  const std::string named = Path("total.txt") + " was not written whole; the complete new content is in " + Folder +
                            "/\\.total\\.txt\\.bimix-\\w+\n";
  EXPECT_EXIT(write(), ::testing::ExitedWithCode(101), named + ReportPattern(101));
}

// Writers that rewrite one file in place take turns: one that holds the
// file's lock (here the test) keeps a run from changing the file until it
// lets go; the run then writes the whole file.
TEST_F(OutputNeighboursTest, ARewriteInPlaceWaitsForTheFilesOtherWriter) {
  std::ofstream(Path("total.txt")) << "the earlier totals";
  ASSERT_EQ(link(Path("total.txt").c_str(), Path("other.txt").c_str()), 0);
  int held = open(Path("total.txt").c_str(), O_WRONLY);
  ASSERT_GE(held, 0);
  ASSERT_EQ(RealSystemCalls.LockWhole(held), 0);
  pid_t child = fork();
  if (child == 0) {
    // The lock belongs to the open file description: the child lets go of
    // its copy, so that the parent's close releases it.
    close(held);
    WriteTotals(2, Path("total.txt").c_str(), WorkedExampleTotals());
    _exit(0);
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(Contents(Path("total.txt")), "the earlier totals");
  int status = 0;
  EXPECT_EQ(waitpid(child, &status, WNOHANG), 0) << "the run did not wait";
  close(held);
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(Contents(Path("total.txt")), WorkedExample);
  EXPECT_EQ(Contents(Path("other.txt")), WorkedExample);
}

// A name that no longer leads to the file that was opened (another writer
// renamed its file over it, or it was removed) gets the new content: the
// temporary file is renamed over it, for a file that would be replaced and
// for one that would be rewritten in place alike, whether the name was lost
// after the writes or between the open and the look-up of the file's folder
// (the file then has no name at all, and its own folder cannot be found).
std::string LosingName;  // the name, when lost at the look-up of its folder
bool LoseByRemoval;

void LoseTheName(const std::string& name, bool removed) {
  if (removed) {
    ASSERT_EQ(unlink(name.c_str()), 0);
  } else {
    const std::string another = name + ".another";
    std::ofstream(another) << "another writer's totals";
    ASSERT_EQ(rename(another.c_str(), name.c_str()), 0);
  }
}

TEST_F(OutputNeighboursTest, ANameThatLostTheOpenedFileGetsTheNewContent) {
  const struct {
    const char* What;
    bool Linked;
    bool Removed;
  } cases[] = {{"another file renamed over it", false, false},
               {"another file renamed over a hard-linked one", true, false},
               {"the name removed", false, true},
               {"a hard-linked file's name removed", true, true}};
  for (const bool atTheLookUp : {false, true}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.What) + (atTheLookUp ? ", before its folder was looked up" : ", after the writes"));
      // Lost at the look-up, a hard-linked file keeps a name elsewhere: its
      // folder is found by that name.
      if (atTheLookUp && c.Linked) continue;
      for (const std::string& name : Names()) unlink(Path(name).c_str());
      std::ofstream(Path("total.txt")) << "the earlier totals";
      if (c.Linked) {
        ASSERT_EQ(link(Path("total.txt").c_str(), Path("other.txt").c_str()), 0);
      }
      if (atTheLookUp) {
        LosingName = Path("total.txt");
        LoseByRemoval = c.Removed;
        Sys.Fstatfs = [](int fd, struct statfs* info) {
          if (!LosingName.empty()) LoseTheName(LosingName, LoseByRemoval);
          LosingName.clear();
          return fstatfs(fd, info);
        };
      }
      OpenedOutput output{};
      ASSERT_EQ(SystemFileOperations.CreateOutput(Path("total.txt").c_str(), output), 0);
      Sys = RealSystemCalls;
      size_t put = 0;
      ASSERT_EQ(SystemFileOperations.Write(output.File, "the new totals", 14, put), 0);
      if (!atTheLookUp) LoseTheName(Path("total.txt"), c.Removed);
      EXPECT_EQ(SystemFileOperations.CommitOutput(output), 0);
      EXPECT_EQ(Contents(Path("total.txt")), "the new totals");
      std::set<std::string> expected = {"total.txt"};
      if (c.Linked) {
        expected.insert("other.txt");
        EXPECT_EQ(Contents(Path("other.txt")), "the earlier totals");
      }
      EXPECT_EQ(Names(), expected);
    }
  }
}

// A direct write whose whole length is known (the library's) makes sure of
// its room before the file changes: a full disk then leaves the earlier file
// as it was.  Where no room can be reserved, the file is cut at the first
// block as before.  Every outcome closes every descriptor.
TEST_F(OutputNeighboursTest, ADirectWriteOfAKnownLengthReservesItsRoomFirst) {
  const std::string earlier = "the earlier totals, which must survive";
  const std::string content(20000, 'n');
  const struct {
    const char* What;
    int (*Reserve)(int, int, off_t, off_t);
    ssize_t (*Write)(int, const void*, size_t);
    int Outcome;
    bool Kept;
  } cases[] = {
      {"the room is reserved", [](int fd, int mode, off_t at, off_t length) { return fallocate(fd, mode, at, length); },
       ::write, 0, false},
      {"no room", [](int, int, off_t, off_t) { return errno = ENOSPC, -1; }, ::write, 101, true},
      {"no reservation, a write finds the disk full", [](int, int, off_t, off_t) { return errno = EOPNOTSUPP, -1; },
       [](int, const void*, size_t) -> ssize_t { return errno = ENOSPC, -1; }, 101, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    std::ofstream(Path("total.txt"), std::ios::trunc) << earlier;
    const int before = OpenDescriptors();
    // A folder that takes no new file: the write is direct.
    Sys.Openat = [](int, const char*, int, mode_t) { return errno = EACCES, -1; };
    Sys.Fallocate = c.Reserve;
    Sys.Write = c.Write;
    EXPECT_EQ(Put(Path("total.txt"), content), c.Outcome);
    Sys = RealSystemCalls;
    EXPECT_EQ(OpenDescriptors(), before);
    const std::string after = Contents(Path("total.txt"));
    if (c.Kept) {
      EXPECT_EQ(after, earlier);
    } else if (c.Outcome == 0) {
      EXPECT_TRUE(after == content) << after.size();
    } else {
      EXPECT_EQ(after, "");
    }
  }
  const int before = OpenDescriptors();
  EXPECT_EQ(Put("/dev/full", content), 101);
  EXPECT_EQ(OpenDescriptors(), before);
}

}  // namespace
