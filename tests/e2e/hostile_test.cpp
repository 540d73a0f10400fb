// End to end: hostile and broken input.  Inputs that cannot be read, that
// vanish after their test, that are FIFOs, NUL bytes, binary garbage or a
// sample followed by a hundred megabytes of text; names with blanks, bytes
// that are not UTF-8, 300 characters; output folders and files that refuse to
// be written; standard streams that are closed.  Each case gives the exact
// console, exit code, stop report and every file afterwards.  (A folder as an
// input and the full device as the output are in messages_test.cpp and
// totals_test.cpp.)
#include <gtest/gtest.h>
#include <poll.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <thread>

#include "e2e/e2e_support.h"

namespace {

using namespace std::string_literals;

struct HostileCase {
  const char* What = "";
  std::vector<std::string> Args{};
  std::vector<RunEntry> Laid{};                // the run folder before the run
  std::map<std::string, std::string> After{};  // every regular file afterwards
  std::string Console{};
  int Exit = 0;
  int Report = 0;  // the run-time stop expected on standard output
  std::vector<Step> Steps{};
  std::vector<Feed> Feeds{};
  bool Unprivileged = false;
  std::map<std::string, unsigned> Modes{};  // permission bits that must hold afterwards
  bool CloseStdin = false;
  bool CloseStdout = false;
  bool WithTerminal = true;
  bool StdoutPipe = false;
  std::string Stdout{};
  std::map<std::string, std::pair<unsigned, unsigned>> Owners{};  // owner and group that must hold afterwards
};

RunResult RunCase(const HostileCase& c) {
  SCOPED_TRACE(c.What);
  RunPlan plan;
  plan.Args = c.Args;
  plan.Files = c.Laid;
  plan.Steps = c.Steps;
  plan.Feeds = c.Feeds;
  plan.Unprivileged = c.Unprivileged;
  plan.CloseStdin = c.CloseStdin;
  plan.CloseStdout = c.CloseStdout;
  plan.WithTerminal = c.WithTerminal;
  plan.StdoutPipe = c.StdoutPipe;
  Expected expected;
  expected.Stdout = c.Stdout;
  expected.Exit = c.Exit;
  expected.Report = c.Report;
  expected.Console = c.Console;
  expected.Files = c.After;
  RunResult result = RunBimixD(plan);
  CheckRun(result, expected);
  for (const auto& [name, mode] : c.Modes) EXPECT_EQ(result.Modes[name], mode) << name << "\n" << Describe(result);
  for (const auto& [name, owner] : c.Owners)
    EXPECT_EQ(result.Owners[name], owner) << name << "\n" << Describe(result);
  return result;
}

void RunCases(const std::vector<HostileCase>& cases) {
  for (const HostileCase& c : cases) RunCase(c);
}

const std::string& First() {
  static const std::string bytes = Fixture("pair_first.txt");
  return bytes;
}
const std::string& Second() {
  static const std::string bytes = Fixture("pair_second.txt");
  return bytes;
}
const std::string& Total() {
  static const std::string bytes = Fixture("pair_total.txt");
  return bytes;
}

// The first three elements of pair_first.txt: too few for two variables.
const std::string Short = "0.02 9.5277656204120\r\n.0849820561744\r\n";

const std::vector<std::string> Four = {"2", "a.txt", "b.txt", "out.txt"};
const std::vector<std::string> FourAndYes = {"2", "a.txt", "b.txt", "out.txt", "y"};

// Blocks C and D as a run of an ordinary user shows them.
std::string UserBlockC(const std::string& name) { return BlockC(name, UnprivilegedProgramPath()); }
std::string UserBlockD(const std::string& name) { return BlockD(name, UnprivilegedProgramPath()); }

std::function<void(const std::string&)> Remove(const std::string& path) {
  return [path](const std::string& runDir) { ASSERT_EQ(unlink((runDir + "/" + path).c_str()), 0) << path; };
}

TEST(HostileInput, InputThatAnOrdinaryUserCannotReadDoesNotExist) {
  RunCases({
      {.What = "first input of mode 000",
       .Args = Four,
       .Laid = {RegularFile("a.txt", First(), 0), RegularFile("b.txt", Second()), RegularFile("out.txt", OldOutput)},
       .After = {{"a.txt", First()}, {"b.txt", Second()}, {"out.txt", OldOutput}},
       .Console = UserBlockC("a.txt"),
       .Unprivileged = true},
      {.What = "second input of mode 200 (write only)",
       .Args = Four,
       .Laid = {RegularFile("a.txt", First()), RegularFile("b.txt", Second(), 0200), RegularFile("out.txt", OldOutput)},
       .After = {{"a.txt", First()}, {"b.txt", Second()}, {"out.txt", OldOutput}},
       .Console = UserBlockC("b.txt"),
       .Unprivileged = true},
      {.What = "a folder on the way that cannot be searched",
       .Args = {"2", "a.txt", "locked/b.txt", "out.txt"},
       .Laid = {RegularFile("a.txt", First()), RegularFile("locked/b.txt", Second()), Folder("locked", 0600),
                RegularFile("out.txt", OldOutput)},
       .After = {{"a.txt", First()}, {"locked/b.txt", Second()}, {"out.txt", OldOutput}},
       .Console = UserBlockC("locked/b.txt"),
       .Unprivileged = true},
  });
}

// The names are tested before the dialogue goes on, the files opened only
// after it: what happens to a file while the program waits is met at the open.
TEST(HostileInput, InputThatChangesAfterItsTestStopsTheRunAtTheOpen) {
  RunCases({
      {.What = "the first input removed while the output name is asked",
       .Args = {"2", "a.txt", "b.txt"},
       .Laid = {RegularFile("a.txt", First()), RegularFile("b.txt", Second()), RegularFile("out.txt", OldOutput)},
       .After = {{"b.txt", Second()}, {"out.txt", OldOutput}},
       .Console = OutputPrompt + "new.txt\n",
       .Exit = ENOENT,
       .Report = ENOENT,
       .Steps = {Expect(OutputPrompt), Act(Remove("a.txt")), Type("new.txt\r")}},
      {.What = "the second input removed at the overwrite question",
       .Args = Four,
       .Laid = {RegularFile("a.txt", First()), RegularFile("b.txt", Second()), RegularFile("out.txt", OldOutput)},
       .After = {{"a.txt", First()}, {"out.txt", OldOutput}},
       .Console = BlockD("out.txt") + "\n",
       .Exit = ENOENT,
       .Report = ENOENT,
       .Steps = {Expect("(Y/N) "), Act(Remove("b.txt")), Type("y")}},
      // A folder opens for reading; its first read fails.
      {.What = "the first input replaced by a folder",
       .Args = Four,
       .Laid = {RegularFile("a.txt", First()), RegularFile("b.txt", Second()), RegularFile("out.txt", OldOutput)},
       .After = {{"b.txt", Second()}, {"out.txt", OldOutput}},
       .Console = BlockD("out.txt") + "\n",
       .Exit = EISDIR,
       .Report = EISDIR,
       .Steps = {Expect("(Y/N) "), Act([](const std::string& runDir) {
                   std::filesystem::remove(runDir + "/a.txt");
                   std::filesystem::create_directory(runDir + "/a.txt");
                 }),
                 Type("y")}},
      {.What = "the first input's permissions taken away",
       .Args = Four,
       .Laid = {RegularFile("a.txt", First()), RegularFile("b.txt", Second()), RegularFile("out.txt", OldOutput)},
       .After = {{"a.txt", First()}, {"b.txt", Second()}, {"out.txt", OldOutput}},
       .Console = UserBlockD("out.txt") + "\n",
       .Exit = EACCES,
       .Report = EACCES,
       .Steps = {Expect("(Y/N) "),
                 Act([](const std::string& runDir) { ASSERT_EQ(chmod((runDir + "/a.txt").c_str(), 0), 0); }),
                 Type("y")},
       .Unprivileged = true,
       .Modes = {{"a.txt", 0u}}},
  });
}

TEST(HostileInput, FifoIsWaitedForAndReadLikeAFile) {
  RunCases({
      {.What = "the first input a FIFO",
       .Args = FourAndYes,
       .Laid = {Fifo("a.txt"), RegularFile("b.txt", Second()), RegularFile("out.txt", OldOutput)},
       .After = {{"b.txt", Second()}, {"out.txt", Total()}},
       .Console = BlockD("out.txt") + Accepted(),
       .Feeds = {{.Path = "a.txt", .Bytes = First()}}},
      {.What = "both inputs FIFOs, the first one short",
       .Args = FourAndYes,
       .Laid = {Fifo("a.txt"), Fifo("b.txt"), RegularFile("out.txt", OldOutput)},
       .After = {{"out.txt", OldOutput}},
       .Console = BlockD("out.txt") + "\n" + NotEnough("a.txt"),
       .Feeds = {{.Path = "a.txt", .Bytes = Short}, {.Path = "b.txt", .Bytes = Second()}}},
  });
}

// A break ends a run whose input never ends and never waits (/dev/zero is
// all separators): it is acted on after the block read when it came.
TEST(HostileInput, ABreakEndsARunWhoseInputNeverEnds) {
  std::vector<HostileCase> cases;
  for (int which : {1, 2}) {
    const std::vector<std::string> args = {"3", which == 1 ? "/dev/zero" : "a.txt",
                                           which == 1 ? "b.txt" : "/dev/zero", "out.txt", "y"};
    cases.push_back({.What = which == 1 ? "/dev/zero as the first input" : "/dev/zero as the second input",
                     .Args = args,
                     .Laid = {RegularFile("a.txt", First()), RegularFile("b.txt", Second()),
                              RegularFile("out.txt", OldOutput)},
                     .After = {{"a.txt", First()}, {"b.txt", Second()}, {"out.txt", OldOutput}},
                     .Console = BlockD("out.txt") + "\n^C\n",
                     .Exit = 255,
                     .Steps = {Expect("(Y/N) "), Pause(200), Kill(SIGINT)}});
  }
  RunCases(cases);
}

// Whatever follows the sample size is never read: the reader takes its input
// in blocks of 4 kB, and a sample as short as this one lies in the first.
constexpr long long HundredMegabytes = 100LL << 20;

TEST(HostileInput, FifoOfferingAHundredMegabytesAfterTheSampleGivesOnlyItsFirstBlock) {
  RunResult fed = RunCase({.What = "a FIFO that offers 100 MB after the sample",
                           .Args = FourAndYes,
                           .Laid = {Fifo("a.txt"), RegularFile("b.txt", Second()), RegularFile("out.txt", OldOutput)},
                           .After = {{"b.txt", Second()}, {"out.txt", Total()}},
                           .Console = BlockD("out.txt") + Accepted(),
                           .Feeds = {{.Path = "a.txt", .Bytes = First(), .Filler = HundredMegabytes}}});
  // The program's first read finds a full page, the sample and the start of
  // the filler; the FIFO holds one more page besides what it took.
  EXPECT_GE(fed.Fed["a.txt"], 4096);
  EXPECT_LE(fed.Fed["a.txt"], 3 * 4096);
}

// The program's reads in all, with a file of the sample and 100 MB as the
// first input, against the same run with the sample alone: one block more.
TEST(HostileInput, FileOfTheSampleAndAHundredMegabytesIsReadForOneBlockOnly) {
  auto run = [](const RunEntry& first) {
    RunPlan plan;
    plan.Args = {"2", "a.txt", "b.txt", "t.txt"};
    plan.Files = {first, RegularFile("b.txt", Second())};
    plan.WithTerminal = false;
    return RunBimixD(plan);
  };
  RunResult alone = run(RegularFile("a.txt", First()));
  if (alone.ReadChars < 0) GTEST_SKIP() << "the system does not show an ended program's reads to this user";
  RunResult large = run(LargeFile("a.txt", First(), HundredMegabytes));
  Expected expected;
  expected.Console = Finished;
  expected.Files = {{"b.txt", Second()}, {"t.txt", Total()}};
  expected.LargeFiles = {{"a.txt", (long long)First().size() + HundredMegabytes}};
  CheckRun(large, expected);
  // An emulator's own reads (its look at the process's memory map) vary by a
  // few bytes from run to run: far less than a second block.
  const long long emulatorSlack = ProgramIsEmulated() ? 256 : 0;
  EXPECT_GE(large.ReadChars + emulatorSlack, alone.ReadChars);
  EXPECT_LE(large.ReadChars - alone.ReadChars, 4096 - (long long)First().size() + emulatorSlack);
}

// NUL and every other byte up to 32 but CR and Ctrl-Z is a separator, every
// byte from 33 on belongs to a number: garbage stops the run where its first
// token is read (106), unless a CR pair or a Ctrl-Z ends the data first.
TEST(HostileInput, NulBytesAndBinaryGarbageFollowTheByteRules) {
  std::string nulSeparated = First();
  for (char& c : nulSeparated)
    if (c == ' ' || c == '\r' || c == '\n') c = '\0';
  const std::string garbage = Fixture("garbage.bin");
  struct {
    const char* What;
    std::string First;
    std::string Second;
    int Report;           // 0: the "Not enough elements" report
    bool Whole = false;   // the files are read in full
    bool SecondShort = false;
  } const cases[] = {
      {"a file of NUL bytes", std::string(10000, '\0'), Second(), 0},
      {"NUL bytes as the only separators", nulSeparated, Second(), 0, true},
      // garbage.bin begins with the number bytes 0xA5 'M' 0xCA, ended by the
      // separator 0x18: not a number.
      {"binary garbage", garbage, Second(), 106},
      {"binary garbage as the second input", First(), garbage, 106},
      {"a number, then garbage", "7\x00\xff\xfe\x80"s, Second(), 106},
      {"control bytes, then Ctrl-Z before any number byte", "\x01\x02\x1a\xff\xfe"s, Second(), 0},
      // The element check takes one line end; a CR right after it ends the data.
      {"CR LF CR, then garbage", "\r\n\r\xff\xfe"s, Second(), 0},
      {"garbage in the second input behind its short data", First(), "1 2\r\n\r\n\xde\xad"s, 0, false, true},
  };
  for (const auto& c : cases) {
    std::string console = BlockD("out.txt") + "\n";
    if (c.Whole)
      console += Finished;
    else if (c.Report == 0)
      console += NotEnough(c.SecondShort ? "b.txt" : "a.txt");
    RunCase({.What = c.What,
             .Args = FourAndYes,
             .Laid = {RegularFile("a.txt", c.First), RegularFile("b.txt", c.Second), RegularFile("out.txt", OldOutput)},
             .After = {{"a.txt", c.First}, {"b.txt", c.Second}, {"out.txt", c.Whole ? Total() : OldOutput}},
             .Console = console,
             .Exit = c.Report,
             .Report = c.Report});
  }
}

// Names are used whole and shown whole, whatever bytes they hold and however
// long they are.
TEST(HostileNames, AreUsedAndShownWhole) {
  // 300 characters: two folders of 99 and a file of 100.
  const std::string longPath = std::string(99, 'd') + "/" + std::string(99, 'e') + "/" + std::string(98, 'f') + ".t";
  ASSERT_EQ(longPath.size(), 300u);
  const std::string longName(300, 'n');  // longer than one name may be (255 bytes)
  const std::string longest(255, 'n');
  std::string deepPath;
  for (int level = 0; level < 19; ++level) deepPath += std::string(200, char('a' + level)) + "/";
  deepPath += std::string(180, 'z');
  RunCases({
      {.What = "blanks inside, before and after",
       .Args = {"2", " my first .txt ", "b.txt", "the total.txt"},
       .Laid = {RegularFile(" my first .txt ", First()), RegularFile("b.txt", Second())},
       .After = {{" my first .txt ", First()}, {"b.txt", Second()}, {"the total.txt", Total()}},
       .Console = Finished},
      {.What = "blanks in a short input's report",
       .Args = {"2", " my first .txt ", "b.txt", "the total.txt"},
       .Laid = {RegularFile(" my first .txt ", Short), RegularFile("b.txt", Second())},
       .After = {{" my first .txt ", Short}, {"b.txt", Second()}},
       .Console = NotEnough(" my first .txt ")},
      {.What = "bytes that are not UTF-8, the output replaced",
       .Args = {"2", "\xff\xfe.txt", "b.txt", "out\xe9.txt", "y"},
       .Laid = {RegularFile("\xff\xfe.txt", First()), RegularFile("b.txt", Second()),
                RegularFile("out\xe9.txt", OldOutput)},
       .After = {{"\xff\xfe.txt", First()}, {"b.txt", Second()}, {"out\xe9.txt", Total()}},
       .Console = BlockD("out\xe9.txt") + Accepted()},
      {.What = "bytes that are not UTF-8 in a missing input",
       .Args = {"2", "a.txt", "\xc3(\x80.txt", "out.txt"},
       .Laid = {RegularFile("a.txt", First())},
       .After = {{"a.txt", First()}},
       .Console = BlockC("\xc3(\x80.txt")},
      {.What = "bytes that are not UTF-8 in a short input",
       .Args = {"2", "a.txt", "\x80\xbf.txt", "out.txt"},
       .Laid = {RegularFile("a.txt", First()), RegularFile("\x80\xbf.txt", Short)},
       .After = {{"a.txt", First()}, {"\x80\xbf.txt", Short}},
       .Console = NotEnough("\x80\xbf.txt")},
      {.What = "a path of 300 characters as a short input",
       .Args = {"2", longPath, "b.txt", "out.txt"},
       .Laid = {RegularFile(longPath, Short), RegularFile("b.txt", Second())},
       .After = {{longPath, Short}, {"b.txt", Second()}},
       .Console = NotEnough(longPath)},
      {.What = "a path of 300 characters as the output, replaced",
       .Args = {"2", "a.txt", "b.txt", longPath, "y"},
       .Laid = {RegularFile("a.txt", First()), RegularFile("b.txt", Second()), RegularFile(longPath, OldOutput)},
       .After = {{"a.txt", First()}, {"b.txt", Second()}, {longPath, Total()}},
       .Console = BlockD(longPath) + Accepted()},
      // A name that the file system refuses (ENAMETOOLONG) opens nothing: no
      // input, and an output that cannot be created.
      {.What = "a single name of 300 characters as an input",
       .Args = {"2", "a.txt", longName, "out.txt"},
       .Laid = {RegularFile("a.txt", First())},
       .After = {{"a.txt", First()}},
       .Console = BlockC(longName)},
      // The temporary file's name is cut to fit the file system's limit.
      {.What = "a name of 255 bytes, the longest, as the output, replaced",
       .Args = {"2", "a.txt", "b.txt", longest, "y"},
       .Laid = {RegularFile("a.txt", First()), RegularFile("b.txt", Second()), RegularFile(longest, OldOutput)},
       .After = {{"a.txt", First()}, {"b.txt", Second()}, {longest, Total()}},
       .Console = BlockD(longest) + Accepted()},
      {.What = "a path of 4,000 bytes as the output, replaced",
       .Args = {"2", "a.txt", "b.txt", deepPath, "y"},
       .Laid = {RegularFile("a.txt", First()), RegularFile("b.txt", Second()), RegularFile(deepPath, OldOutput)},
       .After = {{"a.txt", First()}, {"b.txt", Second()}, {deepPath, Total()}},
       .Console = BlockD(deepPath) + Accepted()},
      {.What = "a single name of 300 characters as the output",
       .Args = {"2", "a.txt", "b.txt", longName},
       .Laid = {RegularFile("a.txt", First()), RegularFile("b.txt", Second())},
       .After = {{"a.txt", First()}, {"b.txt", Second()}},
       .Exit = ENAMETOOLONG,
       .Report = ENAMETOOLONG},
  });
}

// The two inputs a.txt and b.txt laid before the entries more, and expected
// unchanged after the run beside the files more.
std::vector<RunEntry> WithPair(std::vector<RunEntry> more) {
  std::vector<RunEntry> entries = {RegularFile("a.txt", First()), RegularFile("b.txt", Second())};
  entries.insert(entries.end(), more.begin(), more.end());
  return entries;
}

std::map<std::string, std::string> AfterPair(std::map<std::string, std::string> more) {
  more["a.txt"] = First();
  more["b.txt"] = Second();
  return more;
}

// For an ordinary user.  The question is asked only about an output that
// can be read; whether it can be written is found when it is created.
TEST(HostileOutput, FolderOrFileThatRefusesWritingStopsWith13OrIsWrittenInPlace) {
  RunCases({
      {.What = "a new file in a read-only folder",
       .Args = {"2", "a.txt", "b.txt", "ro/new.txt"},
       .Laid = WithPair({Folder("ro", 0555)}),
       .After = AfterPair({}),
       .Exit = EACCES,
       .Report = EACCES,
       .Unprivileged = true},
      // No temporary file can be made beside it: the file is written in place.
      {.What = "a writable file in a read-only folder",
       .Args = {"2", "a.txt", "b.txt", "ro/out.txt", "y"},
       .Laid = WithPair({RegularFile("ro/out.txt", OldOutput, 0640), Folder("ro", 0555)}),
       .After = AfterPair({{"ro/out.txt", Total()}}),
       .Console = UserBlockD("ro/out.txt") + Accepted(),
       .Unprivileged = true,
       .Modes = {{"ro/out.txt", 0640u}}},
      {.What = "a read-only file",
       .Args = {"2", "a.txt", "b.txt", "out.txt", "y"},
       .Laid = WithPair({RegularFile("out.txt", OldOutput, 0444)}),
       .After = AfterPair({{"out.txt", OldOutput}}),
       .Console = UserBlockD("out.txt") + "\n",
       .Exit = EACCES,
       .Report = EACCES,
       .Unprivileged = true,
       .Modes = {{"out.txt", 0444u}}},
      {.What = "a read-only file in a read-only folder",
       .Args = {"2", "a.txt", "b.txt", "ro/out.txt", "y"},
       .Laid = WithPair({RegularFile("ro/out.txt", OldOutput, 0444), Folder("ro", 0555)}),
       .After = AfterPair({{"ro/out.txt", OldOutput}}),
       .Console = UserBlockD("ro/out.txt") + "\n",
       .Exit = EACCES,
       .Report = EACCES,
       .Unprivileged = true,
       .Modes = {{"ro/out.txt", 0444u}}},
      // It cannot be read, so it does not exist for the question.
      {.What = "a file of mode 000",
       .Args = {"2", "a.txt", "b.txt", "out.txt", "y"},
       .Laid = WithPair({RegularFile("out.txt", OldOutput, 0)}),
       .After = AfterPair({{"out.txt", OldOutput}}),
       .Exit = EACCES,
       .Report = EACCES,
       .Unprivileged = true,
       .Modes = {{"out.txt", 0u}}},
      {.What = "a write-only file is replaced without a question",
       .Args = {"2", "a.txt", "b.txt", "out.txt", "n"},
       .Laid = WithPair({RegularFile("out.txt", OldOutput, 0200)}),
       .After = AfterPair({{"out.txt", Total()}}),
       .Console = Finished,
       .Unprivileged = true,
       .Modes = {{"out.txt", 0200u}}},
      // Its second link is made once the name is asked for; the copy into it
      // comes from the temporary file's own descriptor.
      {.What = "a write-only file with a second hard link is rewritten in place by its owner",
       .Args = {"2", "a.txt", "b.txt"},
       .Laid = WithPair({RegularFile("out.txt", OldOutput, 0200)}),
       .After = AfterPair({{"out.txt", Total()}, {"other.txt", Total()}}),
       .Console = OutputPrompt + "out.txt\n" + Finished,
       .Steps = {Expect(OutputPrompt), Act([](const std::string& runDir) {
                   ASSERT_EQ(link((runDir + "/out.txt").c_str(), (runDir + "/other.txt").c_str()), 0);
                 }),
                 Type("out.txt\r")},
       .Unprivileged = true,
       .Modes = {{"out.txt", 0200u}}},
  });
}

// A name that stands for an open descriptor, or for anything but a plain
// file, is opened and written as a plain create of that name would: through
// the descriptor, with no temporary file and no rename.
TEST(HostileOutput, DescriptorNamesAndFolderNamesAreWrittenAsAPlainCreateWritesThem) {
  std::vector<HostileCase> cases;
  for (const char* name : {"/dev/stdout", "/dev/fd/1", "/proc/self/fd/1"}) {
    cases.push_back({.What = name,
                     .Args = {"2", "a.txt", "b.txt", name, "y"},
                     .Laid = {RegularFile("a.txt", First()), RegularFile("b.txt", Second())},
                     .After = {{"a.txt", First()}, {"b.txt", Second()}},
                     .Console = BlockD(name) + Accepted(),
                     .StdoutPipe = true,
                     .Stdout = Total()});
  }
  cases.push_back({.What = "a folder that does not exist, with a trailing slash",
                   .Args = {"2", "a.txt", "b.txt", "new/"},
                   .Laid = {RegularFile("a.txt", First()), RegularFile("b.txt", Second())},
                   .After = {{"a.txt", First()}, {"b.txt", Second()}},
                   .Exit = EISDIR,
                   .Report = EISDIR});
  RunCases(cases);
}

std::function<void(const std::string&)> Own(const std::string& path, uid_t owner, gid_t group, mode_t mode) {
  return [=](const std::string& runDir) {
    ASSERT_EQ(lchown((runDir + "/" + path).c_str(), owner, group), 0) << path;
    ASSERT_EQ(chmod((runDir + "/" + path).c_str(), mode), 0) << path;
  };
}

// The earlier file keeps its owner, group, mode and hard links: where the
// new file cannot be given them, or the rename cannot replace the file (a
// sticky folder), the file is rewritten in place, where a plain create and
// write of it succeeds.  (Owners are laid at the question, after the harness
// gave the run folder to the ordinary user.)
TEST(HostileOutput, TheEarlierFileKeepsItsOwnerGroupModeAndLinks) {
  if (geteuid() != 0) GTEST_SKIP() << "owners of other users can be laid only by root";
  constexpr unsigned Nobody = 65534;
  RunCases({
      {.What = "a group-writable file of root in a sticky folder of mode 1777, by an ordinary user",
       .Args = {"2", "a.txt", "b.txt", "sticky/out.txt"},
       .Laid = WithPair({RegularFile("sticky/out.txt", OldOutput), Folder("sticky")}),
       .After = AfterPair({{"sticky/out.txt", Total()}}),
       .Console = UserBlockD("sticky/out.txt") + Accepted(),
       .Steps = {Expect("(Y/N) "), Act(Own("sticky", 0, 0, 01777)), Act(Own("sticky/out.txt", 0, Nobody, 0664)),
                 Type("y")},
       .Unprivileged = true,
       .Modes = {{"sticky/out.txt", 0664u}},
       .Owners = {{"sticky/out.txt", {0u, Nobody}}}},
      {.What = "a group-writable file of root in a sticky folder of mode 3775, by an ordinary user",
       .Args = {"2", "a.txt", "b.txt", "sticky/out.txt"},
       .Laid = WithPair({RegularFile("sticky/out.txt", OldOutput), Folder("sticky")}),
       .After = AfterPair({{"sticky/out.txt", Total()}}),
       .Console = UserBlockD("sticky/out.txt") + Accepted(),
       .Steps = {Expect("(Y/N) "), Act(Own("sticky", 0, Nobody, 03775)),
                 Act(Own("sticky/out.txt", 0, Nobody, 0664)), Type("y")},
       .Unprivileged = true,
       .Modes = {{"sticky/out.txt", 0664u}},
       .Owners = {{"sticky/out.txt", {0u, Nobody}}}},
      {.What = "a group-writable file of root, by an ordinary user",
       .Args = {"2", "a.txt", "b.txt", "out.txt"},
       .Laid = WithPair({RegularFile("out.txt", OldOutput)}),
       .After = AfterPair({{"out.txt", Total()}}),
       .Console = UserBlockD("out.txt") + Accepted(),
       .Steps = {Expect("(Y/N) "), Act(Own("out.txt", 0, Nobody, 0660)), Type("y")},
       .Unprivileged = true,
       .Modes = {{"out.txt", 0660u}},
       .Owners = {{"out.txt", {0u, Nobody}}}},
      {.What = "a file of an ordinary user, by root",
       .Args = {"2", "a.txt", "b.txt", "out.txt", "y"},
       .Laid = WithPair({RegularFile("out.txt", OldOutput)}),
       .After = AfterPair({{"out.txt", Total()}}),
       .Console = BlockD("out.txt") + Accepted(),
       .Steps = {Act(Own("out.txt", Nobody, Nobody, 02640))},
       .Modes = {{"out.txt", 02640u}},
       .Owners = {{"out.txt", {Nobody, Nobody}}}},
      {.What = "a file with a second hard link",
       .Args = {"2", "a.txt", "b.txt", "out.txt"},
       .Laid = WithPair({RegularFile("out.txt", OldOutput, 0640)}),
       .After = AfterPair({{"out.txt", Total()}, {"other.txt", Total()}}),
       .Console = BlockD("out.txt") + Accepted(),
       .Steps = {Expect("(Y/N) "), Act([](const std::string& runDir) {
                   ASSERT_EQ(link((runDir + "/out.txt").c_str(), (runDir + "/other.txt").c_str()), 0);
                 }),
                 Type("y")},
       .Modes = {{"out.txt", 0640u}}},
  });
}

// A single file mounted over the output (a container's volume): the rename
// cannot replace a mount point, so the file is rewritten in place, as a plain
// create and write of it would be.
TEST(HostileOutput, AFileThatIsAMountPointIsRewrittenInPlace) {
  const std::string folder = std::filesystem::temp_directory_path() / ("bimix-bind-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  const std::string target = folder + "/out.txt";
  const std::string source = folder + "/volume.txt";
  std::ofstream(target, std::ios::binary) << "underneath";
  std::ofstream(source, std::ios::binary) << OldOutput;
  std::string failure;
  if (!BindFile(source, target, failure)) {
    std::filesystem::remove_all(folder);
    GTEST_SKIP() << failure;
  }
  RunCase({.What = "a bind-mounted file",
           .Args = {"2", "a.txt", "b.txt", target, "y"},
           .Laid = {RegularFile("a.txt", First()), RegularFile("b.txt", Second())},
           .After = {{"a.txt", First()}, {"b.txt", Second()}},
           .Console = BlockD(target) + Accepted()});
  std::ifstream through(target, std::ios::binary);
  std::string seen((std::istreambuf_iterator<char>(through)), std::istreambuf_iterator<char>());
  EXPECT_EQ(seen, Total());
  umount2(target.c_str(), MNT_DETACH);
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.insert(entry.path().filename());
  EXPECT_EQ(names, (std::set<std::string>{"out.txt", "volume.txt"}));
  std::ifstream under(target, std::ios::binary);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(under)), std::istreambuf_iterator<char>()), "underneath");
  std::filesystem::remove_all(folder);
}

// A closed standard output (BimixD ... >&-) only loses the stop report;
// the empty output name then finds no standard output to write (EBADF), and
// the empty input name no standard input.
TEST(HostileStreams, ClosedStandardStreamsNeitherHangNorCrash) {
  const std::vector<RunEntry> laid = {RegularFile("a.txt", First()), RegularFile("b.txt", "5 1,5 2 2 0 1 1 0 9"),
                                      RegularFile("out.txt", OldOutput)};
  const std::map<std::string, std::string> after = {
      {"a.txt", First()}, {"b.txt", "5 1,5 2 2 0 1 1 0 9"}, {"out.txt", OldOutput}};
  auto malformed = [&](const char* what, bool terminal) {
    return HostileCase{.What = what,
                       .Args = FourAndYes,
                       .Laid = laid,
                       .After = after,
                       .Console = BlockD("out.txt") + "\n",
                       .Exit = 106,
                       .CloseStdout = true,
                       .WithTerminal = terminal};
  };
  RunCases({
      malformed("standard output closed, a malformed number", true),
      malformed("standard output closed and no terminal, a malformed number", false),
      {.What = "standard output closed, the empty output name",
       .Args = {"2", "a.txt", "a.txt", "", "y"},
       .Laid = laid,
       .After = after,
       .Console = BlockD("") + "\n",
       .Exit = EBADF,
       .CloseStdout = true},
      {.What = "standard input closed, the empty input name",
       .Args = {"2", "", "a.txt", "out.txt", "y"},
       .Laid = laid,
       .After = after,
       .Console = BlockD("out.txt") + "\n",
       .Exit = EBADF,
       .Report = EBADF,
       .CloseStdin = true},
  });
}

}  // namespace

namespace {

// A file system that has no inode left for the temporary file: the run stops
// as a full disk does, and the earlier file stays exactly as it was.
TEST(HostileOutput, NoRoomForTheTemporaryFileStopsWith101AndKeepsTheFile) {
  RunPlan plan;
  plan.Args = {"2", "a.txt", "b.txt", "small/out.txt", "y"};
  plan.SmallFolder = "small";
  plan.SmallFolderBytes = 65536;
  plan.SmallFolderInodes = 2;  // its folder and out.txt
  plan.Files = {RegularFile("a.txt", First()), RegularFile("b.txt", Second()),
                RegularFile("small/out.txt", OldOutput, 0640)};
  RunResult result = RunBimixD(plan);
  if (result.Failure.rfind(NoSmallFileSystem, 0) == 0) GTEST_SKIP() << result.Failure;
  Expected expected;
  expected.Exit = 101;
  expected.Report = 101;
  expected.Console = BlockD("small/out.txt") + "\n";
  expected.Files = {{"a.txt", First()}, {"b.txt", Second()}, {"small/out.txt", OldOutput}};
  CheckRun(result, expected);
  EXPECT_EQ(result.Modes["small/out.txt"], 0640u);
}

// Swaps the first temporary file that appears in a folder for a symbolic
// link to secret.txt, as the folder's owner could during a root run.
class TemporarySwapper {
 public:
  explicit TemporarySwapper(const std::string& folder) : Folder(folder), Watch(inotify_init1(IN_CLOEXEC)) {
    if (Watch >= 0) inotify_add_watch(Watch, folder.c_str(), IN_CREATE);
    Thread = std::thread([this] { Run(); });
  }
  ~TemporarySwapper() {
    Stop = true;
    Thread.join();
    if (Watch >= 0) close(Watch);
  }
  std::atomic<bool> Swapped{false};

 private:
  void Run() {
    alignas(struct inotify_event) char events[4096];
    while (!Stop && !Swapped && Watch >= 0) {
      struct pollfd ready = {Watch, POLLIN, 0};
      if (poll(&ready, 1, 20) <= 0) continue;
      ssize_t n = read(Watch, events, sizeof events);
      for (ssize_t at = 0; at < n;) {
        const auto* event = reinterpret_cast<const struct inotify_event*>(events + at);
        std::string name = event->len > 0 ? event->name : "";
        if (name.rfind(".out.txt.bimix-", 0) == 0) {
          const std::string swap = Folder + "/.swap";
          if (symlink("secret.txt", swap.c_str()) == 0 && rename(swap.c_str(), (Folder + "/" + name).c_str()) == 0)
            Swapped = true;
        }
        at += ssize_t(sizeof(struct inotify_event) + event->len);
      }
    }
  }
  std::string Folder;
  int Watch;
  std::atomic<bool> Stop{false};
  std::thread Thread;
};

// The rewrite in place copies from the temporary file's own descriptor: a
// name swapped for a link to another file while the run writes is never
// followed, so no other file's content reaches the output.
TEST(HostileOutput, ATemporaryFileSwappedForALinkIsNeverReadByName) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  int swaps = 0;
  for (int run = 0; run < 10 && std::chrono::steady_clock::now() < deadline; ++run) {
    SCOPED_TRACE("run " + std::to_string(run + 1));
    std::unique_ptr<TemporarySwapper> swapper;
    RunPlan plan;
    // Fifty variables: the temporary file is written for long enough for
    // the watcher to swap its name.
    plan.Args = {"50", "a.txt", "b.txt", "out.txt"};
    plan.Files = {RegularFile("a.txt", Fixture("wide_first.txt")), RegularFile("b.txt", Fixture("wide_second.txt")),
                  RegularFile("out.txt", OldOutput),
                  RegularFile("secret.txt", "root's own secret\n", 0600)};
    plan.Steps = {Expect("(Y/N) "), Act([&swapper](const std::string& runDir) {
                    ASSERT_EQ(link((runDir + "/out.txt").c_str(), (runDir + "/other.txt").c_str()), 0);
                    swapper = std::make_unique<TemporarySwapper>(runDir);
                  }),
                  Type("y")};
    RunResult result = RunBimixD(plan);
    ASSERT_TRUE(swapper != nullptr) << Describe(result);
    swaps += swapper->Swapped ? 1 : 0;
    swapper.reset();
    EXPECT_EQ(result.ExitCode, 0) << Describe(result);
    for (const char* name : {"out.txt", "other.txt"})
      EXPECT_TRUE(result.Files[name] == Fixture("wide_total.txt")) << name << " begins "
                                                                     << result.Files[name].substr(0, 40);
    EXPECT_EQ(result.Files["secret.txt"], "root's own secret\n") << Describe(result);
  }
  EXPECT_GT(swaps, 0) << "the watcher never saw a temporary file";
}

// Sets kernel settings for the life of the object and puts them back.  The
// settings are the machine's, shared by every test run on it: the object
// holds a lock that every such test takes for as long as it has them
// changed, and the values found before the first change are kept in a
// record beside the lock until they are put back, so that a run ended
// before it put them back has the next one restore the true ones.
class KernelSettings {
 public:
  static constexpr const char* LockPath = "/tmp/bimix-kernel-settings.lock";
  static constexpr const char* RecordPath = "/tmp/bimix-kernel-settings.found";

  KernelSettings() : Lock(open(LockPath, O_RDWR | O_CREAT | O_CLOEXEC, 0600)) {
    while (Lock >= 0 && flock(Lock, LOCK_EX) != 0 && errno == EINTR) {
    }
    std::ifstream record(RecordPath);
    std::string path, value;
    while (record >> path >> value) Found[path] = value;
  }
  ~KernelSettings() {
    bool restored = true;
    for (const auto& [path, value] : Found) {
      std::ofstream out(path);
      restored = bool(out << value << "\n" << std::flush) && restored;
    }
    if (restored) unlink(RecordPath);
    if (Lock >= 0) close(Lock);
  }
  // False where the setting cannot be read or written here.
  bool Set(const std::string& path, const std::string& value) {
    if (Lock < 0) return false;
    if (Found.count(path) == 0) {
      std::ifstream in(path);
      std::string earlier;
      if (!std::getline(in, earlier)) return false;
      Found[path] = earlier;
      std::ofstream record(RecordPath, std::ios::app);
      if (!(record << path << " " << earlier << "\n" << std::flush)) return false;
    }
    std::ofstream out(path);
    return bool(out << value << "\n" << std::flush);
  }

 private:
  int Lock;
  std::map<std::string, std::string> Found;
};

std::function<void(const std::string&)> GiveToNobody(const std::string& path) {
  return [path](const std::string& runDir) { ASSERT_EQ(lchown((runDir + "/" + path).c_str(), 65534, 65534), 0); };
}

// With the kernel's protections of sticky world-writable folders on, even
// root's plain create is refused another user's link or file there: the run
// stops with the kernel's answer, and the file the link leads to, or the
// other user's file, stays as it was.
TEST(HostileOutput, TheKernelsProtectionsInStickyFoldersDecide) {
  if (geteuid() != 0) GTEST_SKIP() << "the kernel's settings and other users' files need root";
  KernelSettings settings;
  if (!settings.Set("/proc/sys/fs/protected_symlinks", "1") || !settings.Set("/proc/sys/fs/protected_regular", "1"))
    GTEST_SKIP() << "fs.protected_symlinks and fs.protected_regular cannot be set here";
  const std::vector<RunEntry> laid = {RegularFile("a.txt", First()),          RegularFile("b.txt", Second()),
                                      RegularFile("priv/s", "root's own\n", 0600), Folder("priv", 0700),
                                      RegularFile("pub/bobs.txt", OldOutput, 0666), Folder("pub", 01777)};
  const std::map<std::string, std::string> after = {
      {"a.txt", First()}, {"b.txt", Second()}, {"priv/s", "root's own\n"}, {"pub/bobs.txt", OldOutput}};
  {
    SCOPED_TRACE("another user's link to a root-only file: the existence test says no, the create is refused");
    RunPlan plan;
    plan.Args = {"2", "a.txt", "b.txt"};
    plan.Files = laid;
    plan.Steps = {Expect(OutputPrompt), Act([](const std::string& runDir) {
                    ASSERT_EQ(symlink("../priv/s", (runDir + "/pub/total.txt").c_str()), 0);
                  }),
                  Act(GiveToNobody("pub/total.txt")), Type("pub/total.txt\r")};
    Expected expected;
    expected.Exit = EACCES;
    expected.Report = EACCES;
    expected.Console = OutputPrompt + "pub/total.txt\n";
    expected.Files = after;
    expected.Links = {{"pub/total.txt", "../priv/s"}};
    CheckRun(RunBimixD(plan), expected);
  }
  {
    SCOPED_TRACE("another user's file of mode 666: asked about, then refused");
    RunPlan plan;
    plan.Args = {"2", "a.txt", "b.txt", "pub/bobs.txt"};
    plan.Files = laid;
    plan.Steps = {Expect("(Y/N) "), Act(GiveToNobody("pub/bobs.txt")), Type("y")};
    Expected expected;
    expected.Exit = EACCES;
    expected.Report = EACCES;
    expected.Console = BlockD("pub/bobs.txt") + "\n";
    expected.Files = after;
    CheckRun(RunBimixD(plan), expected);
  }
}

}  // namespace
