// The output file on POSIX: how an existing file is replaced (its permission
// bits and the symbolic link that names it are kept), what is written
// directly (devices, standard output), and what every failure of the room's
// own calls leaves behind (the earlier file as it was, no temporary file).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/vfs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <climits>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "platform/posix/system_calls.h"
#include "platform/process.h"
#include "posix_support.h"
#include "statsfile/totals_examples.h"
#include "platform/run_write.h"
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

// Where the folder of the file a link leads to cannot be found from the
// descriptor, that file is rewritten in place through it, from a temporary
// file beside the link.
TEST_F(OutputFileTest, ALinkWhoseFileCannotBeFoundAgainIsRewrittenInPlace) {
  ASSERT_EQ(mkdir(Path("kept").c_str(), 0755), 0);
  std::ofstream(Path("kept/total.txt")) << "the earlier totals";
  ASSERT_EQ(symlink("kept/total.txt", Path("link.txt").c_str()), 0);
  const ino_t before = [&] {
    struct stat info;
    return stat(Path("kept/total.txt").c_str(), &info) == 0 ? info.st_ino : 0;
  }();
  Sys.Readlink = [](const char*, char*, size_t) -> ssize_t { return errno = ENOENT, -1; };
  WriteTotals(2, Path("link.txt").c_str(), WorkedExampleTotals());
  Sys = RealSystemCalls;
  struct stat after;
  ASSERT_EQ(stat(Path("kept/total.txt").c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before);
  EXPECT_EQ(Contents(Path("kept/total.txt")), WorkedExample);
  ASSERT_EQ(lstat(Path("link.txt").c_str(), &after), 0);
  EXPECT_TRUE(S_ISLNK(after.st_mode));
  EXPECT_EQ(Names(), (std::set<std::string>{"kept", "link.txt"}));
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
    {"the new temporary file cannot be examined",
     [] {
       Sys.Fstat = [](int fd, struct stat* info) { return IsTemporary(fd) ? (errno = EIO, -1) : fstat(fd, info); };
     },
     EIO},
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

// A name that named nothing, or a link that led nowhere: the file that the
// first open made is taken away again, and nothing is left but the link.
TEST_F(OutputFileDeathTest, EveryFailureForANewNameLeavesNoFile) {
  ASSERT_EQ(mkdir(Path("kept").c_str(), 0755), 0);
  ASSERT_EQ(symlink("kept/new.txt", Path("link.txt").c_str()), 0);
  for (const char* name : {"new.txt", "link.txt"}) {
    for (const Failure& failure : Failures) {
      auto write = [&] {
        SetStopReporter(ReportToStandardError);
        failure.Inject();
        WriteTotals(50, Path(name).c_str(), LargeTotals());
        _exit(0);
      };
      EXPECT_EXIT(write(), ::testing::ExitedWithCode(failure.Number), ReportPattern(failure.Number))
          << name << ": " << failure.What;
      EXPECT_EQ(Names(), (std::set<std::string>{"kept", "link.txt"})) << name << ": " << failure.What;
      EXPECT_TRUE(std::filesystem::is_empty(Path("kept"))) << name << ": " << failure.What;
    }
  }
}

// A stop that ends the process before the commit point without abandoning
// the output (the stop of an arithmetic fault, or of a fault signal sent
// from outside) leaves what a failure leaves: the earlier file as it was, or
// for a new name no file at all.
TEST_F(OutputFileDeathTest, AnEndOfTheProcessBeforeTheCommitLeavesNoTemporaryFile) {
  const std::string earlier = "the earlier totals, which must survive\r\n";
  for (bool existing : {true, false}) {
    unlink(Path("total.txt").c_str());
    if (existing) std::ofstream(Path("total.txt"), std::ios::binary) << earlier;
    auto end = [&] {
      OpenedOutput output{};
      if (SystemFileOperations.CreateOutput(Path("total.txt").c_str(), output) != 0) _exit(90);
      size_t put = 0;
      if (SystemFileOperations.Write(output.File, "new totals\r\n", 12, put) != 0) _exit(91);
      EndProcess(3);
    };
    EXPECT_EXIT(end(), ::testing::ExitedWithCode(3), "") << existing;
    if (existing) {
      EXPECT_EQ(Contents(Path("total.txt")), earlier);
      EXPECT_EQ(Names(), std::set<std::string>{"total.txt"});
    } else {
      EXPECT_TRUE(Names().empty());
    }
  }
}

// The names of standard output stand for the open stream, also where it is a
// plain file: it is written through, never replaced.
TEST_F(OutputFileDeathTest, TheNamesOfStandardOutputWriteThroughTheStream) {
  for (const char* name : {"/dev/stdout", "/dev/fd/1", "/proc/self/fd/1"}) {
    std::ofstream(Path("stdout.txt")) << "what was there before";
    const ino_t before = [&] {
      struct stat info;
      return stat(Path("stdout.txt").c_str(), &info) == 0 ? info.st_ino : 0;
    }();
    auto write = [&] {
      int fd = open(Path("stdout.txt").c_str(), O_WRONLY);
      if (fd < 0 || dup2(fd, 1) != 1) _exit(90);
      WriteTotals(2, name, WorkedExampleTotals());
      _exit(0);
    };
    EXPECT_EXIT(write(), ::testing::ExitedWithCode(0), "") << name;
    struct stat after;
    ASSERT_EQ(stat(Path("stdout.txt").c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before) << name;
    EXPECT_EQ(Contents(Path("stdout.txt")), WorkedExample) << name;
    EXPECT_EQ(Names(), std::set<std::string>{"stdout.txt"}) << name;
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
// temporary file beside it; one before its first byte changes (the folder's
// flush failed, no room for the content) leaves the earlier file and no
// temporary file.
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
  enum Failure { FolderFlushFails, NoRoom, UnreservedWriteFails, CutFails };
  const struct {
    const char* What;
    Failure Fails;
    int Exit;
    bool Kept;
  } cases[] = {
      {"the folder's flush fails", FolderFlushFails, EIO, false},
      {"the reservation finds no room", NoRoom, 101, false},
      {"a write finds the disk full where no room can be reserved", UnreservedWriteFails, 101, true},
      {"the cut to the new length fails", CutFails, EIO, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    auto write = [&] {
      SetStopReporter(ReportToStandardError);
      switch (c.Fails) {
        case FolderFlushFails:
          Sys.Fsync = [](int fd) {
            struct stat info;
            return fstat(fd, &info) == 0 && S_ISDIR(info.st_mode) ? (errno = EIO, -1) : fsync(fd);
          };
          break;
        case NoRoom:
          Sys.Fallocate = [](int, int, off_t, off_t) { return errno = ENOSPC, -1; };
          break;
        case UnreservedWriteFails:
          Sys.Fallocate = [](int, int, off_t, off_t) { return errno = EOPNOTSUPP, -1; };
          // The writes of the temporary file succeed; the first to the file fails.
          Sys.Write = [](int fd, const void* data, size_t count) -> ssize_t {
            if (!IsTemporary(fd)) return errno = ENOSPC, -1;
            return ::write(fd, data, count);
          };
          break;
        case CutFails:
          Sys.Ftruncate = [](int, off_t) { return errno = EIO, -1; };
          break;
      }
      WriteTotals(50, Path("total.txt").c_str(), LargeTotals());
      _exit(0);
    };
    EXPECT_EXIT(write(), ::testing::ExitedWithCode(c.Exit), ReportPattern(c.Exit));
    std::set<std::string> names = Names();
    EXPECT_EQ(Contents(Path("other.txt")), Contents(Path("total.txt")));
    if (!c.Kept) {
      EXPECT_EQ(Contents(Path("total.txt")), earlier);
      EXPECT_EQ(names, (std::set<std::string>{"other.txt", "total.txt"}));
      continue;
    }
    ASSERT_EQ(names.size(), 3u);
    names.erase("other.txt");
    names.erase("total.txt");
    const std::string temporary = *names.begin();
    EXPECT_EQ(temporary.rfind(".total.txt.bimix-", 0), 0u) << temporary;
    EXPECT_TRUE(Contents(Path(temporary)) == totals);
    unlink(Path(temporary).c_str());
    std::ofstream(Path("total.txt"), std::ios::binary | std::ios::trunc) << earlier;
  }
}

}  // namespace

namespace {

// What a descriptor of the run is, for the calls that the table sees.
std::string KindOf(int fd) {
  struct stat info;
  if (fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) return "folder";
  return IsTemporary(fd) ? "temporary" : "file";
}

// The calls that flush, cut or rename, in the order the table sees them.
std::vector<std::string> Calls;

void RecordCalls() {
  Calls.clear();
  Sys.Fsync = [](int fd) {
    Calls.push_back("fsync " + KindOf(fd));
    return fsync(fd);
  };
  Sys.Ftruncate = [](int fd, off_t length) {
    Calls.push_back("truncate " + KindOf(fd));
    return ftruncate(fd, length);
  };
  Sys.Renameat = [](int from, const char* a, int to, const char* b) {
    Calls.push_back("rename");
    return renameat(from, a, to, b);
  };
  Sys.Openat = [](int folder, const char* name, int flags, mode_t mode) {
    Calls.push_back("create temporary");
    return openat(folder, name, flags, mode);
  };
}

ino_t InodeOf(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

}  // namespace

// The complete temporary file reaches the disk before it takes the file's
// place and the folder after the rename; for a rewrite in place the folder,
// with the temporary file's name, before the file is cut; a file rewritten in
// place or written directly is flushed after its last byte.
TEST_F(OutputFileTest, EveryWayFlushesWhatItWroteInItsOrder) {
  const struct {
    const char* What;
    bool Earlier;
    bool Linked;
    bool NoTemporary;
    std::vector<std::string> Calls;
  } cases[] = {
      {"a new file", false, false, false, {"create temporary", "fsync temporary", "rename", "fsync folder"}},
      {"an earlier file", true, false, false, {"create temporary", "fsync temporary", "rename", "fsync folder"}},
      {"a rewrite in place",
       true,
       true,
       false,
       {"create temporary", "fsync temporary", "fsync folder", "truncate file", "fsync file"}},
      {"a direct write", true, false, true, {"create temporary", "truncate file", "fsync file"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    unlink(Path("total.txt").c_str());
    unlink(Path("other.txt").c_str());
    if (c.Earlier) std::ofstream(Path("total.txt")) << "the earlier totals";
    if (c.Linked) {
      ASSERT_EQ(link(Path("total.txt").c_str(), Path("other.txt").c_str()), 0);
    }
    RecordCalls();
    if (c.NoTemporary)
      Sys.Openat = [](int, const char*, int, mode_t) {
        Calls.push_back("create temporary");
        return errno = EACCES, -1;
      };
    WriteTotals(2, Path("total.txt").c_str(), WorkedExampleTotals());
    Sys = RealSystemCalls;
    EXPECT_EQ(Calls, c.Calls);
    EXPECT_EQ(Contents(Path("total.txt")), WorkedExample);
    EXPECT_EQ(Names(), c.Linked ? (std::set<std::string>{"other.txt", "total.txt"})
                                : std::set<std::string>{"total.txt"});
  }
}

// Each branch of the choice, forced through the table: which way the file
// was written shows in its inode (kept by a rewrite in place and a direct
// write, new after a rename) and in the names left.
TEST_F(OutputFileDeathTest, EachWayOfWritingIsChosenAsTheSystemAnswers) {
  const struct {
    const char* What;
    void (*Inject)();
    int Exit;
    bool Replaced;   // the totals are in place
    bool SameInode;  // rewritten in place or written directly
  } cases[] = {
      {"the folder refuses a new file (EACCES)",
       [] { Sys.Openat = [](int, const char*, int, mode_t) { return errno = EACCES, -1; }; }, 0, true, true},
      {"the folder refuses a new file (EPERM)",
       [] { Sys.Openat = [](int, const char*, int, mode_t) { return errno = EPERM, -1; }; }, 0, true, true},
      {"the folder is on a read-only file system",
       [] { Sys.Openat = [](int, const char*, int, mode_t) { return errno = EROFS, -1; }; }, 0, true, true},
      {"no room for the temporary file",
       [] { Sys.Openat = [](int, const char*, int, mode_t) { return errno = ENOSPC, -1; }; }, 101, false, true},
      {"no quota for the temporary file",
       [] { Sys.Openat = [](int, const char*, int, mode_t) { return errno = EDQUOT, -1; }; }, 101, false, true},
      {"the temporary file cannot be made otherwise",
       [] { Sys.Openat = [](int, const char*, int, mode_t) { return errno = EMFILE, -1; }; }, EMFILE, false, true},
      {"the temporary file's flush fails",
       [] {
         Sys.Fsync = [](int fd) { return IsTemporary(fd) ? (errno = EIO, -1) : fsync(fd); };
       },
       EIO, false, true},
      {"the folder cannot be flushed (EINVAL)", [] { Sys.Fsync = [](int fd) { return KindOf(fd) == "folder" ? (errno = EINVAL, -1) : fsync(fd); }; },
       0, true, false},
      {"the folder's flush fails after the rename",
       [] { Sys.Fsync = [](int fd) { return KindOf(fd) == "folder" ? (errno = EIO, -1) : fsync(fd); }; }, EIO, true,
       false},
      {"the file has an extended attribute",
       [] {
         Sys.Flistxattr = [](int, char*, size_t) -> ssize_t { return 10; };
       },
       0, true, true},
      {"the file system keeps no extended attributes",
       [] {
         Sys.Flistxattr = [](int, char*, size_t) -> ssize_t { return errno = ENOTSUP, -1; };
       },
       0, true, false},
      {"the folder is append-only",
       [] {
         Sys.Statx = [](int fd, unsigned mask, struct statx* info) {
           int done = statx(fd, "", AT_EMPTY_PATH, mask, info);
           info->stx_attributes_mask |= STATX_ATTR_APPEND;
           info->stx_attributes |= STATX_ATTR_APPEND;
           return done;
         };
         Sys.Openat = [](int, const char*, int, mode_t) { return errno = ENOTRECOVERABLE, -1; };
       },
       0, true, true},
      {"the folder's attributes cannot be read",
       [] { Sys.Statx = [](int, unsigned, struct statx*) { return errno = ENOSYS, -1; }; }, 0, true, false},
      {"no temporary name fits the folder's limit on names",
       [] {
         Sys.NameMax = [](int) -> long { return 12; };
         Sys.Openat = [](int, const char*, int, mode_t) { return errno = ENOTRECOVERABLE, -1; };
       },
       0, true, true},
      {"the file system refuses the temporary name as too long",
       [] { Sys.Openat = [](int, const char*, int, mode_t) { return errno = ENAMETOOLONG, -1; }; }, 0, true, true},
      {"the temporary file's own extended attribute cannot be removed",
       [] {
         Sys.Flistxattr = [](int fd, char* names, size_t size) -> ssize_t {
           if (!IsTemporary(fd)) return flistxattr(fd, names, size);
           if (size >= 24) memcpy(names, "system.posix_acl_access", 24);
           return 24;
         };
         Sys.Fremovexattr = [](int, const char*) { return errno = EPERM, -1; };
       },
       0, true, true},
      {"the temporary file's inherited extended attribute is removed",
       [] {
         static bool removed;
         removed = false;
         Sys.Flistxattr = [](int fd, char* names, size_t size) -> ssize_t {
           if (!IsTemporary(fd) || removed) return flistxattr(fd, names, size);
           if (size >= 24) memcpy(names, "system.posix_acl_access", 24);
           return 24;
         };
         Sys.Fremovexattr = [](int, const char*) { return removed = true, 0; };
       },
       0, true, false},
      {"the file has an inode flag the temporary file cannot be given",
       [] {
         Sys.GetInodeFlags = [](int fd, int* flags) { return *flags = IsTemporary(fd) ? 0 : FS_NODUMP_FL, 0; };
         Sys.SetInodeFlags = [](int, const int*) { return errno = EPERM, -1; };
       },
       0, true, true},
      {"the folder's flags cannot be read",
       [] { Sys.GetInodeFlags = [](int, int*) { return errno = ENOTTY, -1; }; }, 0, true, false},
      {"the folder is of the descriptor file system",
       [] {
         Sys.Fstatfs = [](int fd, struct statfs* info) {
           int done = fstatfs(fd, info);
           info->f_type = 0x9fa0;
           return done;
         };
         Sys.Openat = [](int, const char*, int, mode_t) { return errno = ENOTRECOVERABLE, -1; };
       },
       0, true, true},
      {"the mode cannot be given", [] { Sys.Fchmod = [](int, mode_t) { return errno = EPERM, -1; }; }, 0, true, true},
      {"the file's entry cannot be found again",
       [] {
         Sys.Fstatat = [](int folder, const char* name, struct stat* info, int flags) {
           if (strcmp(name, "total.txt") == 0) return errno = EIO, -1;
           return fstatat(folder, name, info, flags);
         };
       },
       0, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    const std::string earlier = "the earlier totals, which must survive\r\n";
    std::ofstream(Path("total.txt"), std::ios::binary) << earlier;
    const ino_t before = InodeOf(Path("total.txt"));
    auto write = [&] {
      SetStopReporter(ReportToStandardError);
      c.Inject();
      WriteTotals(2, Path("total.txt").c_str(), WorkedExampleTotals());
      _exit(0);
    };
    EXPECT_EXIT(write(), ::testing::ExitedWithCode(c.Exit), c.Exit == 0 ? "" : ReportPattern(c.Exit));
    EXPECT_EQ(Contents(Path("total.txt")), c.Replaced ? WorkedExample : earlier);
    EXPECT_EQ(InodeOf(Path("total.txt")) == before, c.SameInode);
    EXPECT_EQ(Names(), std::set<std::string>{"total.txt"});
  }
}

namespace {

int OpenDescriptors() {
  int count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++count;
  return count;
}

}  // namespace

// A failed read or write while the file is rewritten in place closes every
// descriptor of the output, as every other outcome does.
TEST_F(OutputFileTest, EveryOutcomeOfTheCommitClosesItsDescriptors) {
  const struct {
    const char* What;
    void (*Inject)();
    int Outcome;
  } cases[] = {
      {"the copy's write finds the disk full",
       [] {
         Sys.Write = [](int fd, const void* data, size_t count) -> ssize_t {
           return IsTemporary(fd) ? ::write(fd, data, count) : (errno = ENOSPC, -1);
         };
       },
       101},
      {"the copy's read fails", [] { Sys.Read = [](int, void*, size_t) -> ssize_t { return errno = EIO, -1; }; }, EIO},
      {"the file's flush fails",
       [] { Sys.Fsync = [](int fd) { return KindOf(fd) == "file" ? (errno = EIO, -1) : fsync(fd); }; }, EIO},
      {"success", [] {}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    unlink(Path("other.txt").c_str());
    std::ofstream(Path("total.txt")) << "the earlier totals";
    ASSERT_EQ(link(Path("total.txt").c_str(), Path("other.txt").c_str()), 0);
    const int before = OpenDescriptors();
    OpenedOutput output{};
    ASSERT_EQ(SystemFileOperations.CreateOutput(Path("total.txt").c_str(), output), 0);
    size_t put = 0;
    ASSERT_EQ(SystemFileOperations.Write(output.File, "new totals\r\n", 12, put), 0);
    c.Inject();
    EXPECT_EQ(SystemFileOperations.CommitOutput(output), c.Outcome);
    Sys = RealSystemCalls;
    EXPECT_EQ(OpenDescriptors(), before);
    for (const std::string& name : Names())
      if (name.rfind(".total.txt.bimix-", 0) == 0) unlink(Path(name).c_str());
  }
}

// An ACL beyond the mode bits or any extended attribute is kept, as a plain
// create and write of the file keeps it: the file is rewritten in place.
TEST_F(OutputFileTest, AFileWithAnAclOrExtendedAttributesKeepsThem) {
  std::ofstream(Path("total.txt")) << "the earlier totals";
  ASSERT_EQ(chmod(Path("total.txt").c_str(), 0644), 0);
  if (setxattr(Path("total.txt").c_str(), "user.note", "kept", 4, 0) != 0)
    GTEST_SKIP() << "the file system keeps no extended attributes: " << strerror(errno);
  // user::rw- user:65534:rw- group::r-- mask::rw- other::r--
  struct Entry {
    uint16_t Tag, Permissions;
    uint32_t Id;
  };
  struct {
    uint32_t Version = 2;
    Entry Entries[5] = {{0x01, 6, ~0u}, {0x02, 6, 65534}, {0x04, 4, ~0u}, {0x10, 6, ~0u}, {0x20, 4, ~0u}};
  } acl;
  ASSERT_EQ(setxattr(Path("total.txt").c_str(), "system.posix_acl_access", &acl, sizeof acl, 0), 0)
      << strerror(errno);
  struct stat before;
  ASSERT_EQ(stat(Path("total.txt").c_str(), &before), 0);
  WriteTotals(2, Path("total.txt").c_str(), WorkedExampleTotals());
  EXPECT_EQ(Contents(Path("total.txt")), WorkedExample);
  struct stat after;
  ASSERT_EQ(stat(Path("total.txt").c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_mode & 07777, before.st_mode & 07777);
  char note[16];
  EXPECT_EQ(getxattr(Path("total.txt").c_str(), "user.note", note, sizeof note), 4);
  EXPECT_EQ(std::string(note, 4), "kept");
  char kept[sizeof acl + 16];
  ASSERT_EQ(getxattr(Path("total.txt").c_str(), "system.posix_acl_access", kept, sizeof kept), ssize_t(sizeof acl));
  EXPECT_EQ(memcmp(kept, &acl, sizeof acl), 0);
  EXPECT_EQ(Names(), std::set<std::string>{"total.txt"});
}

// The set-user-ID and set-group-ID bits end as a plain create's write by
// this process leaves them: kept for root, cleared for an ordinary user.
TEST_F(OutputFileDeathTest, SetIdBitsEndAsAPlainWriteLeavesThem) {
  if (geteuid() != 0) GTEST_SKIP() << "an ordinary user's run is made by root only";
  ASSERT_EQ(chmod(Folder.c_str(), 0777), 0);
  const struct {
    const char* What;
    bool Ordinary;
    mode_t Mode, After;
  } cases[] = {
      {"root's 4755", false, 04755, 04755},
      {"root's 2755", false, 02755, 02755},
      {"an ordinary user's own 4755", true, 04755, 0755},
      {"an ordinary user's own 6775", true, 06775, 0775},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    unlink(Path("total.txt").c_str());
    std::ofstream(Path("total.txt")) << "the earlier totals";
    if (c.Ordinary) {
      ASSERT_EQ(chown(Path("total.txt").c_str(), 65534, 65534), 0);
    }
    ASSERT_EQ(chmod(Path("total.txt").c_str(), c.Mode), 0);
    const ino_t before = InodeOf(Path("total.txt"));
    auto write = [&] {
      SetStopReporter(ReportToStandardError);
      if (c.Ordinary && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(90);
      WriteTotals(2, Path("total.txt").c_str(), WorkedExampleTotals());
      _exit(0);
    };
    EXPECT_EXIT(write(), ::testing::ExitedWithCode(0), "");
    struct stat after;
    ASSERT_EQ(stat(Path("total.txt").c_str(), &after), 0);
    EXPECT_EQ(after.st_mode & 07777, c.After);
    EXPECT_EQ(after.st_ino, before);
    EXPECT_EQ(Contents(Path("total.txt")), WorkedExample);
    EXPECT_EQ(Names(), std::set<std::string>{"total.txt"});
  }
}

// A folder whose entries cannot be removed (append-only) never takes a
// temporary file: the file is written directly.
TEST_F(OutputFileTest, AnAppendOnlyFolderGetsNoTemporaryFile) {
  ASSERT_EQ(mkdir(Path("log").c_str(), 0755), 0);
  std::ofstream(Path("log/total.txt")) << "the earlier totals";
  const ino_t before = InodeOf(Path("log/total.txt"));
  int folder = open(Path("log").c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(folder, 0);
  int flags = 0;
  if (ioctl(folder, FS_IOC_GETFLAGS, &flags) != 0 || (flags |= FS_APPEND_FL, ioctl(folder, FS_IOC_SETFLAGS, &flags)) != 0) {
    close(folder);
    GTEST_SKIP() << "no append-only folder here (root and a file system with inode flags): " << strerror(errno);
  }
  WriteTotals(2, Path("log/total.txt").c_str(), WorkedExampleTotals());
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(Path("log"))) names.insert(entry.path().filename());
  flags &= ~FS_APPEND_FL;
  EXPECT_EQ(ioctl(folder, FS_IOC_SETFLAGS, &flags), 0);
  close(folder);
  EXPECT_EQ(names, std::set<std::string>{"total.txt"});
  EXPECT_EQ(Contents(Path("log/total.txt")), WorkedExample);
  EXPECT_EQ(InodeOf(Path("log/total.txt")), before);
}

// A name almost as long as a path may be (4,090 bytes) is replaced by a rename: the
// temporary file is named relative to its folder, so its longer path never
// matters.
TEST_F(OutputFileDeathTest, ANameAsLongAsAPathMayBeIsReplacedByARename) {
  const int top = open(Folder.c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(top, 0);
  std::string name;
  for (int level = 0; level < 20; ++level) {
    name += std::string(200, char('a' + level));
    ASSERT_EQ(mkdirat(top, name.c_str(), 0755), 0) << strerror(errno);
    name += "/";
  }
  name += std::string(70, 'z');
  ASSERT_EQ(name.size(), 4090u);
  ino_t before = 0, after = 0;
  auto inode = [&](ino_t& out) {
    struct stat info;
    out = fstatat(top, name.c_str(), &info, 0) == 0 ? info.st_ino : 0;
  };
  auto write = [&](bool earlier) {
    SetStopReporter(ReportToStandardError);
    if (chdir(Folder.c_str()) != 0) _exit(90);
    if (earlier) {
      int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (fd < 0 || ::write(fd, "earlier", 7) != 7 || close(fd) != 0) _exit(91);
      _exit(0);
    }
    WriteTotals(2, name.c_str(), WorkedExampleTotals());
    _exit(0);
  };
  EXPECT_EXIT(write(true), ::testing::ExitedWithCode(0), "");
  inode(before);
  ASSERT_NE(before, 0u);
  EXPECT_EXIT(write(false), ::testing::ExitedWithCode(0), "");
  inode(after);
  EXPECT_NE(after, 0u);
  EXPECT_NE(after, before);
  int fd = openat(top, name.c_str(), O_RDONLY);
  char bytes[256];
  ssize_t n = fd >= 0 ? read(fd, bytes, sizeof bytes) : -1;
  EXPECT_EQ(std::string(bytes, n > 0 ? size_t(n) : 0), WorkedExample);
  if (fd >= 0) close(fd);
  // Only the deepest folder's entries are checked: the totals and no temporary file.
  int deepest = openat(top, name.substr(0, name.rfind('/')).c_str(), O_RDONLY | O_DIRECTORY);
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd/" + std::to_string(deepest)))
    names.insert(entry.path().filename());
  EXPECT_EQ(names, std::set<std::string>{std::string(70, 'z')});
  close(deepest);
  close(top);
  // The tree is deeper than an absolute path may reach: it is taken away from
  // inside the scratch folder.
  auto removeTree = [&] {
    if (chdir(Folder.c_str()) != 0) _exit(90);
    std::filesystem::remove_all(std::string(200, 'a'));
    _exit(0);
  };
  EXPECT_EXIT(removeTree(), ::testing::ExitedWithCode(0), "");
}
