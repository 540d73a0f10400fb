// End to end: the output file where room is short and where other runs write
// it too, an output that nobody reads, and runs started with signals
// ignored.  A rewrite in place on a nearly full file system stops before the
// earlier file changes; two runs that rewrite one hard-linked file at once
// take turns; a break ends a write that waits for a FIFO's reader; a signal
// that the caller ignored (nohup, trap '' SIG, a background job of a shell
// without job control) stays ignored.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "e2e/e2e_support.h"

namespace {

// A file that must be rewritten in place (a second hard link) on a file
// system with room for the temporary file but not for the file's new
// length besides: the run stops with 101 before the earlier file's first
// byte changes, both names keep the earlier content, no temporary file stays.
TEST(SharedOutput, ARewriteInPlaceWithoutRoomLeavesTheEarlierFile) {
  const std::string total = Fixture("wide_total.txt");
  long long filled = 0;
  RunPlan plan;
  plan.Args = {"50", "a.txt", "b.txt", "small/out.txt"};
  plan.SmallFolder = "small";
  plan.SmallFolderBytes = 128 * 1024;
  plan.SmallFolderInodes = 20;
  plan.Files = {RegularFile("a.txt", Fixture("wide_first.txt")), RegularFile("b.txt", Fixture("wide_second.txt")),
                RegularFile("small/out.txt", OldOutput)};
  plan.Steps = {Expect("(Y/N) "), Act([&](const std::string& runDir) {
                  ASSERT_EQ(link((runDir + "/small/out.txt").c_str(), (runDir + "/small/link.txt").c_str()), 0);
                  // Room for the temporary file's blocks and nothing more.
                  struct statvfs room;
                  ASSERT_EQ(statvfs((runDir + "/small").c_str(), &room), 0);
                  const long long blocks = (long long)(total.size() + room.f_bsize - 1) / (long long)room.f_bsize;
                  filled = ((long long)room.f_bavail - blocks) * (long long)room.f_bsize;
                  ASSERT_GT(filled, 0);
                  std::ofstream(runDir + "/small/fill", std::ios::binary) << std::string(size_t(filled), '\0');
                }),
                Type("y")};
  RunResult result = RunBimixD(plan);
  if (result.Failure.rfind(NoSmallFileSystem, 0) == 0) GTEST_SKIP() << result.Failure;
  Expected expected;
  expected.Exit = 101;
  expected.Report = 101;
  expected.Console = BlockD("small/out.txt") + "\n";
  expected.Files = {{"a.txt", Fixture("wide_first.txt")},
                    {"b.txt", Fixture("wide_second.txt")},
                    {"small/out.txt", OldOutput},
                    {"small/link.txt", OldOutput},
                    {"small/fill", std::string(size_t(filled), '\0')}};
  CheckRun(result, expected);
  EXPECT_EQ(result.Stderr, "");
}

// Two runs at once that rewrite one hard-linked earlier file in place, with
// different totals: each run's copy waits for the other's, so both names
// end with one run's whole totals, never one run's bytes followed by the
// other's.
TEST(SharedOutput, TwoRunsOnAHardLinkedFileTakeTurns) {
  if (ProgramIsEmulated()) GTEST_SKIP() << "runs at once are timed for a program run natively";
  const char* other = getenv("BIMIX_E2E_PROGRAM");
  const std::string program = other != nullptr && *other != '\0' ? other : BIMIXD_PATH;
  const std::string folder = std::filesystem::temp_directory_path() / ("bimix-shared-" + std::to_string(getpid()));
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  auto put = [&folder](const std::string& name, const std::string& bytes) {
    std::ofstream(folder + "/" + name, std::ios::binary | std::ios::trunc) << bytes;
  };
  auto get = [&folder](const std::string& name) {
    std::ifstream in(folder + "/" + name, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  };
  put("a.txt", Fixture("wide_first.txt"));
  put("b.txt", Fixture("wide_second.txt"));
  auto start = [&](const char* second) {
    pid_t child = fork();
    if (child == 0) {
      setsid();
      int null = open("/dev/null", O_RDWR);
      for (int fd = 0; fd <= 2; ++fd) dup2(null, fd);
      if (chdir(folder.c_str()) != 0) _exit(98);
      execl(program.c_str(), "BimixD", "50", "a.txt", second, "out.txt", "y", (char*)nullptr);
      _exit(99);
    }
    return child;
  };
  auto finish = [](pid_t child) {
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  // The two results, each from a run alone.
  std::string results[2];
  for (int i = 0; i < 2; ++i) {
    unlink((folder + "/out.txt").c_str());
    ASSERT_EQ(finish(start(i == 0 ? "b.txt" : "a.txt")), 0);
    results[i] = get("out.txt");
  }
  ASSERT_NE(results[0], results[1]);
  // An earlier file longer than either result: a copy that did not wait
  // would leave its tail, or the other run's.
  const std::string earlier = OldOutput + std::string(1 << 20, 'x');
  int rounds = 0, mixed = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(4);
  while (std::chrono::steady_clock::now() < deadline && rounds < 600) {
    for (const char* name : {"out.txt", "other.txt"}) unlink((folder + "/" + name).c_str());
    put("out.txt", earlier);
    ASSERT_EQ(link((folder + "/out.txt").c_str(), (folder + "/other.txt").c_str()), 0);
    pid_t first = start("b.txt"), second = start("a.txt");
    EXPECT_EQ(finish(first), 0);
    EXPECT_EQ(finish(second), 0);
    ++rounds;
    const std::string out = get("out.txt");
    if ((out != results[0] && out != results[1]) || get("other.txt") != out) ++mixed;
  }
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.insert(entry.path().filename());
  std::filesystem::remove_all(folder);
  EXPECT_EQ(mixed, 0) << "of " << rounds << " rounds";
  EXPECT_EQ(names, (std::set<std::string>{"a.txt", "b.txt", "other.txt", "out.txt"}));
}

// A run started with a signal ignored keeps it ignored while it waits for an
// input (a FIFO without a writer): the signal changes nothing, and the run
// then ends only by SIGTERM, which it was not started without.
TEST(SharedOutput, ASignalIgnoredAtTheStartStaysIgnored) {
  for (int signal : {SIGHUP, SIGINT, SIGQUIT}) {
    SCOPED_TRACE(strsignal(signal));
    RunPlan plan;
    plan.Args = {"2", "a.txt", "b.txt", "out.txt"};
    plan.Files = {Fifo("a.txt"), RegularFile("b.txt", Fixture("pair_second.txt")),
                  RegularFile("out.txt", OldOutput, 0640)};
    plan.Ignored = {signal};
    plan.Steps = {Expect("(Y/N) "), Type("y"), AwaitOpen(), Kill(signal), Pause(200), Kill(SIGTERM)};
    Expected expected;
    expected.Console = BlockD("out.txt") + "\n";
    expected.Signal = SIGTERM;
    expected.Files = {{"b.txt", Fixture("pair_second.txt")}, {"out.txt", OldOutput}};
    CheckRun(RunBimixD(plan), expected);
  }
}

// A FIFO as the output whose reader never reads: the write waits once the
// pipe is full, and a break (SIGINT) ends it with 255, though the output's
// first block has gone (no file is cut short there).
TEST(SharedOutput, ABreakEndsAWriteThatWaitsForAReaderThatNeverReads) {
  if (ProgramIsEmulated()) GTEST_SKIP() << "the signal is timed for a program run natively";
  const char* other = getenv("BIMIX_E2E_PROGRAM");
  const std::string program = other != nullptr && *other != '\0' ? other : BIMIXD_PATH;
  const std::string folder = std::filesystem::temp_directory_path() / ("bimix-stall-" + std::to_string(getpid()));
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  std::ofstream(folder + "/a.txt", std::ios::binary) << Fixture("wide_first.txt");
  std::ofstream(folder + "/b.txt", std::ios::binary) << Fixture("wide_second.txt");
  ASSERT_EQ(mkfifo((folder + "/out.fifo").c_str(), 0644), 0);
  // The reader, with the smallest pipe buffer: it opens and reads nothing.
  int reader = open((folder + "/out.fifo").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  fcntl(reader, F_SETPIPE_SZ, 4096);
  pid_t child = fork();
  if (child == 0) {
    setsid();
    int null = open("/dev/null", O_RDWR);
    for (int fd = 0; fd <= 2; ++fd) dup2(null, fd);
    if (chdir(folder.c_str()) != 0) _exit(98);
    execl(program.c_str(), "BimixD", "50", "a.txt", "b.txt", "out.fifo", "y", (char*)nullptr);
    _exit(99);
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  kill(child, SIGINT);
  int status = 0;
  pid_t ended = 0;
  for (int wait = 0; wait < 100 && ended == 0; ++wait) {
    ended = waitpid(child, &status, WNOHANG);
    if (ended == 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  if (ended == 0) {
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
  }
  close(reader);
  std::filesystem::remove_all(folder);
  ASSERT_EQ(ended, child) << "the run still waited 5 s after the break";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 255) << status;
}

}  // namespace
