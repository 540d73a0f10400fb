// bimix_write_path from several threads at once: each call keeps the state of
// its own file, so two outputs written together each get their exact bytes,
// the temporary files' names never meet, and threads that write one path
// while another reads it show the reader one whole content at every read.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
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

// Four threads write one path while a fifth reads it.  Replaced by renames,
// every read is one writer's whole content, never an empty or a mixed file
// (a writer whose name another one replaced renames over it too, instead of
// rewriting the file that the name no longer leads to).  With a second hard
// link the file is rewritten in place, which a reader may see half-way, but
// the writers take turns: the file ends as one writer's whole content.
TEST_F(WritePathThreadsTest, ThreadsWritingOnePathShowAReaderWholeContents) {
  for (bool linked : {false, true}) {
    SCOPED_TRACE(linked ? "hard-linked" : "replaced by renames");
    for (const std::string& name : Names()) unlink(Path(name).c_str());
    std::vector<std::string> contents;
    for (int thread = 0; thread < 4; ++thread) contents.push_back(Content(thread, 0));
    std::ofstream(Path("shared.txt"), std::ios::binary) << contents[0];
    if (linked) {
      ASSERT_EQ(link(Path("shared.txt").c_str(), Path("other.txt").c_str()), 0);
    }
    std::atomic<bool> stop{false};
    std::atomic<int> failed{0};
    std::vector<std::thread> writers;
    for (int thread = 0; thread < 4; ++thread) {
      writers.emplace_back([&, thread] {
        for (int round = 0; round < 60 && !stop; ++round) {
          bimix_error error;
          if (bimix_write_path(Path("shared.txt").c_str(), contents[size_t(thread)].data(),
                               contents[size_t(thread)].size(), &error) != BIMIX_OK)
            failed.fetch_add(1);
        }
      });
    }
    int reads = 0, torn = 0;
    std::thread reader([&] {
      while (!stop) {
        const std::string seen = Read("shared.txt");
        ++reads;
        if (!linked && std::find(contents.begin(), contents.end(), seen) == contents.end()) ++torn;
      }
    });
    for (std::thread& writer : writers) writer.join();
    stop = true;
    reader.join();
    EXPECT_EQ(failed.load(), 0);
    EXPECT_EQ(torn, 0) << "of " << reads << " reads";
    const std::string last = Read("shared.txt");
    EXPECT_NE(std::find(contents.begin(), contents.end(), last), contents.end());
    if (linked) {
      EXPECT_EQ(Read("other.txt"), last);
    }
    EXPECT_EQ(Names(), linked ? (std::set<std::string>{"other.txt", "shared.txt"})
                              : std::set<std::string>{"shared.txt"});
  }
}

}  // namespace
