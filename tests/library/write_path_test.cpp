// bimix_write_path from several threads at once: each call keeps the state of
// its own file, so two outputs written together each get their exact bytes,
// and the temporary files' names never meet (their number N is the
// process's, not the call's).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <iterator>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "bimix.h"
#include "platform/posix/system_calls.h"
#include "test_support.h"

namespace {

// Every temporary name the room tried to make, in any thread.
std::mutex TriedLock;
std::vector<std::string> Tried;

int RecordingOpenat(int folder, const char* name, int flags, mode_t mode) {
  if ((flags & O_EXCL) != 0 && std::string(name).find(".bimix-") != std::string::npos) {
    const std::lock_guard<std::mutex> hold(TriedLock);
    Tried.push_back(name);
  }
  return RealSystemCalls.Openat(folder, name, flags, mode);
}

class WritePathThreadsTest : public ScratchFolderTest {
 protected:
  void SetUp() override {
    ScratchFolderTest::SetUp();
    Tried.clear();
    Sys.Openat = RecordingOpenat;
  }
  void TearDown() override {
    Sys = RealSystemCalls;
    ScratchFolderTest::TearDown();
  }
  std::string Read(const std::string& name) const {
    std::ifstream in(Path(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
};

// A text of its own for each thread and round, of a length that takes many
// writes' time.
std::string Content(int thread, int round) {
  std::string text;
  for (int line = 0; text.size() < 48000; ++line)
    text += "thread " + std::to_string(thread) + " round " + std::to_string(round) + " line " +
            std::to_string(line) + "\r\n";
  return text;
}

TEST_F(WritePathThreadsTest, TwoThreadsWritingTwoOutputsEachGetTheirOwnBytes) {
  constexpr int Rounds = 40;
  const std::string names[2] = {"first.txt", "second.txt"};
  std::atomic<int> ready{0};
  std::string failures[2];
  auto work = [&](int slot) {
    ready.fetch_add(1);
    while (ready.load() < 2) {
    }
    for (int round = 0; round < Rounds; ++round) {
      const std::string content = Content(slot, round);
      bimix_error error;
      const int kind = bimix_write_path(Path(names[slot]).c_str(), content.data(), content.size(), &error);
      if (kind != BIMIX_OK) {
        failures[slot] += "round " + std::to_string(round) + ": kind " + std::to_string(kind) + " number " +
                          std::to_string(error.number) + "\n";
      } else if (Read(names[slot]) != content) {
        failures[slot] += "round " + std::to_string(round) + ": other bytes\n";
      }
    }
  };
  std::thread first(work, 0), second(work, 1);
  first.join();
  second.join();
  EXPECT_EQ(failures[0], "");
  EXPECT_EQ(failures[1], "");
  EXPECT_EQ(Names(), (std::set<std::string>{"first.txt", "second.txt"}));

  // Every round of both made one temporary file (the first ones for a name
  // that named nothing yet, the rest replacing), each under an unguessable
  // part of its own.
  ASSERT_EQ(Tried.size(), size_t(2 * Rounds));
  std::set<std::string> parts;
  for (const std::string& name : Tried) parts.insert(name.substr(name.rfind('-') + 1));
  EXPECT_EQ(parts.size(), Tried.size());
  for (const std::string& name : Tried) EXPECT_EQ(name.size() - name.rfind(".bimix-"), 19u) << name;
}

}  // namespace
