// bimix-pool's output file (-o): a failure before the commit point leaves
// the earlier file and no temporary file; a temporary file that stays is
// named after the message (the complete result beside a file that a late
// failure left part-written), also after a success (one that could not be
// removed).  Each run is the program's own in a child process, its failures
// made through the room's table of system calls.
#include <errno.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/posix/system_calls.h"
#include "pooltool/pool_tool.h"
#include "test_support.h"

namespace {

const char First[] = " 1\r\n 2\r\n 1\r\n 3\r\n";
const char Second[] = " 4\r\n 1\r\n 1\r\n 5\r\n";

bool IsTemporaryName(const std::string& name) { return name.find(".bimix-") != std::string::npos; }

bool IsTotal(int fd) {
  char link[4096];
  const ssize_t n = readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), link, sizeof link);
  const std::string file = n > 0 ? std::string(link, size_t(n)) : std::string();
  return file.size() >= 10 && file.compare(file.size() - 10, 10, "/total.txt") == 0;
}

struct Outcome {
  int Code;
  std::string Out, Error;
};

std::string Drain(int fd) {
  std::string text;
  char buffer[4096];
  for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, size_t(n));
  close(fd);
  return text;
}

// bimix-pool with words in a child process whose table of system calls
// fail() has set; its exit code and standard streams.
Outcome RunTool(std::vector<std::string> words, void (*fail)()) {
  words.insert(words.begin(), "bimix-pool");
  int out[2], error[2];
  if (pipe(out) != 0 || pipe(error) != 0) return {-1, "", "no pipe"};
  const pid_t child = fork();
  if (child == 0) {
    dup2(out[1], 1);
    dup2(error[1], 2);
    close(out[0]);
    close(error[0]);
    std::vector<char*> values;
    for (std::string& word : words) values.push_back(word.data());
    values.push_back(nullptr);
    fail();
    _exit(RunPoolTool(int(words.size()), values.data()));
  }
  close(out[1]);
  close(error[1]);
  Outcome outcome{-1, Drain(out[0]), Drain(error[0])};
  int status = 0;
  if (waitpid(child, &status, 0) == child && WIFEXITED(status)) outcome.Code = WEXITSTATUS(status);
  return outcome;
}

class PoolOutputTest : public ScratchFolderTest {
 protected:
  std::string Temporary() const {
    for (const std::string& name : Names())
      if (IsTemporaryName(name)) return Path(name);
    return "";
  }
};

TEST_F(PoolOutputTest, ATemporaryFileThatStaysIsNamedAfterTheMessage) {
  std::ofstream(Path("a.txt"), std::ios::binary) << First;
  std::ofstream(Path("b.txt"), std::ios::binary) << Second;
  const Outcome clean = RunTool({Path("a.txt"), Path("b.txt")}, [] {});
  ASSERT_EQ(clean.Code, 0) << clean.Error;
  const std::string result = clean.Out, earlier = "the earlier totals\r\n";
  const std::string total = "'" + Path("total.txt") + "'";
  const struct {
    const char* What;
    void (*Fail)();
    int Code;
    const char* Message;  // the failure's, before the line about the temporary file
    bool Stays;           // the temporary file stays, with the whole result
  } cases[] = {
      {"a full disk after the file may change",
       [] {
         Sys.Fallocate = [](int, int, off_t, off_t) { return errno = EOPNOTSUPP, -1; };
         Sys.Write = [](int fd, const void* data, size_t count) {
           return IsTotal(fd) ? (errno = ENOSPC, ssize_t(-1)) : write(fd, data, count);
         };
       },
       1, ": cannot write: the storage is full (error 101)", true},
      {"a temporary file that cannot be removed",
       [] {
         Sys.Unlinkat = [](int folder, const char* name, int flags) {
           return IsTemporaryName(name) ? (errno = EPERM, -1) : unlinkat(folder, name, flags);
         };
       },
       0, nullptr, true},
      {"a full disk at the temporary file's first write",
       [] {
         Sys.Write = [](int fd, const void* data, size_t count) {
           return fd > 2 ? (errno = ENOSPC, ssize_t(-1)) : write(fd, data, count);
         };
       },
       1, ": cannot write: the storage is full (error 101)", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    for (const std::string& name : Names())
      if (name != "a.txt" && name != "b.txt") unlink(Path(name).c_str());
    std::ofstream(Path("total.txt"), std::ios::binary) << earlier;
    // A second name: the file is rewritten in place.
    ASSERT_EQ(link(Path("total.txt").c_str(), Path("other.txt").c_str()), 0);
    const Outcome run = RunTool({"-o", Path("total.txt"), Path("a.txt"), Path("b.txt")}, c.Fail);
    EXPECT_EQ(run.Code, c.Code);
    EXPECT_EQ(run.Out, "");
    const std::string temporary = Temporary();
    std::string said = c.Message != nullptr ? "bimix-pool: " + total + c.Message + "\n" : "";
    if (!c.Stays) {
      EXPECT_EQ(temporary, "");
      EXPECT_EQ(Contents(Path("total.txt")), earlier);
      EXPECT_EQ(run.Error, said);
      continue;
    }
    ASSERT_NE(temporary, "");
    EXPECT_EQ(Contents(temporary), result);
    if (c.Code == 0) {
      EXPECT_EQ(Contents(Path("other.txt")), result);
      said += "bimix-pool: the temporary file " + temporary + " could not be removed\n";
    } else {
      said += "bimix-pool: " + total + " was not written whole; the complete new content is in " + temporary + "\n";
    }
    EXPECT_EQ(run.Error, said);
  }
}

}  // namespace
