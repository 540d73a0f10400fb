// bimix_write names the temporary file that a write left behind, in the
// error record and in bimix_leftover_text's line: the complete new content
// beside a file that a late failure left part-written, a temporary file that
// could not be removed after a success, and none where nothing stayed.  The
// failures are made through the room's table of system calls: a file system
// that cannot reserve room and then is full, a folder that lets nothing be
// removed.
#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "bimix.h"
#include "platform/posix/system_calls.h"
#include "test_support.h"

namespace {

bool IsTemporaryName(const std::string& name) { return name.find(".bimix-") != std::string::npos; }

// The file that a descriptor is open on.
std::string FileOf(int fd) {
  char link[4096];
  const ssize_t n = readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), link, sizeof link);
  return n > 0 ? std::string(link, size_t(n)) : std::string();
}

bool IsTotal(int fd) {
  const std::string file = FileOf(fd);
  return file.size() >= 10 && file.compare(file.size() - 10, 10, "/total.txt") == 0;
}

// No room can be reserved, and the first write into total.txt itself finds
// the disk full: the failure comes after the file's first byte may change.
int NoReservation(int, int, off_t, off_t) { return errno = EOPNOTSUPP, -1; }
ssize_t FullAtTheFile(int fd, const void* data, size_t count) {
  return IsTotal(fd) ? (errno = ENOSPC, -1) : write(fd, data, count);
}
// The first write of all (the temporary file's) finds the disk full: a
// failure before the commit point.
ssize_t FullAtOnce(int, const void*, size_t) { return errno = ENOSPC, -1; }
int NoRemoval(int folder, const char* name, int flags) {
  return IsTemporaryName(name) ? (errno = EPERM, -1) : unlinkat(folder, name, flags);
}

class WriteLeftoverTest : public ScratchFolderTest {
 protected:
  void TearDown() override {
    Sys = RealSystemCalls;
    ScratchFolderTest::TearDown();
  }
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  static std::string LeftoverText(const bimix_error& error) {
    char text[16384];
    const size_t length = bimix_leftover_text(&error, text, sizeof text);
    EXPECT_LT(length, sizeof text);
    return text;
  }
};

TEST_F(WriteLeftoverTest, TheTemporaryFileThatStaysIsNamedWhateverTheOutcome) {
  const std::string earlier = "the earlier totals\r\n", content(20000, 'x');
  const struct {
    const char* What;
    void (*Fail)();
    int Kind;
    int Leftover;
  } cases[] = {
      {"a full disk after the file may change", [] { Sys.Fallocate = NoReservation, Sys.Write = FullAtTheFile; },
       BIMIX_FILE, BIMIX_LEFTOVER_COMPLETE},
      {"a temporary file that cannot be removed", [] { Sys.Unlinkat = NoRemoval; }, BIMIX_OK,
       BIMIX_LEFTOVER_NOT_REMOVED},
      {"a full disk before the commit point", [] { Sys.Write = FullAtOnce; }, BIMIX_FILE, BIMIX_LEFTOVER_NONE},
      {"a write that succeeds", [] {}, BIMIX_OK, BIMIX_LEFTOVER_NONE},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    for (const std::string& name : Names()) unlink(Path(name).c_str());
    std::ofstream(Path("total.txt"), std::ios::binary) << earlier;
    // A second name: the file is rewritten in place.
    ASSERT_EQ(link(Path("total.txt").c_str(), Path("other.txt").c_str()), 0);
    c.Fail();
    bimix_error error;
    const int kind = bimix_write(Path("total.txt").c_str(), content.data(), content.size(), nullptr, &error);
    Sys = RealSystemCalls;
    EXPECT_EQ(kind, c.Kind);
    EXPECT_EQ(error.leftover, c.Leftover);
    const std::string path = error.leftover_path;
    if (c.Leftover == BIMIX_LEFTOVER_NONE) {
      EXPECT_EQ(path, "");
      EXPECT_EQ(LeftoverText(error), "");
      EXPECT_EQ(Names(), (std::set<std::string>{"other.txt", "total.txt"}));
      EXPECT_EQ(Read(Path("other.txt")), kind == BIMIX_OK ? content : earlier);
      continue;
    }
    ASSERT_EQ(path.rfind(Path(".total.txt.bimix-"), 0), 0u) << path;
    EXPECT_EQ(Read(path), content);
    if (c.Leftover == BIMIX_LEFTOVER_COMPLETE) {
      EXPECT_EQ(error.number, 101);
      EXPECT_EQ(error.operation, BIMIX_OP_WRITE);
      EXPECT_EQ(LeftoverText(error),
                "'" + Path("total.txt") + "' was not written whole; the complete new content is in " + path);
    } else {
      EXPECT_EQ(Read(Path("other.txt")), content);
      EXPECT_EQ(LeftoverText(error), "the temporary file " + path + " could not be removed");
    }
  }
}

// The line is made from the record alone, whatever a caller put there: the
// texts read up to their ends at most, control bytes shown as \xNN, an
// unknown leftover or an empty path taken as none.
TEST_F(WriteLeftoverTest, TheLineComesFromTheRecordAlone) {
  bimix_error error{};
  error.leftover = BIMIX_LEFTOVER_NOT_REMOVED;
  memset(error.leftover_path, 'p', sizeof error.leftover_path);
  error.leftover_path[3] = '\n';
  const std::string said = LeftoverText(error);
  EXPECT_EQ(said, "the temporary file ppp\\x0A" + std::string(sizeof error.leftover_path - 5, 'p') +
                      " could not be removed");
  EXPECT_EQ(bimix_leftover_text(&error, nullptr, 0), said.size());
  error.leftover = 7;
  EXPECT_EQ(LeftoverText(error), "");
  error.leftover = BIMIX_LEFTOVER_COMPLETE;
  error.leftover_path[0] = '\0';
  EXPECT_EQ(LeftoverText(error), "");
}

}  // namespace
