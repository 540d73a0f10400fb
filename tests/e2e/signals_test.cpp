// End to end: signals that reach the program while it waits for an input
// file (a FIFO whose writer has not come, or has stopped sending) after the
// dialogue has used the terminal.  SIGINT is a break ("^C", exit code 255);
// SIGTERM, SIGHUP and SIGQUIT end the program by that signal.  Either way the
// terminal is left as it was found and the folder as it was: the existing
// output file with its content and mode, and no other file.  (Signals at the
// prompts are in dialogue_test.cpp.)  Job control is tried in a real
// interactive shell: a run in the background, a job stopped and resumed at a
// prompt, a stream of SIGCONT while the dialogue is typed.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <filesystem>
#include <atomic>
#include <chrono>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fstream>
#include <random>
#include <thread>
#include <tuple>

#include "e2e/e2e_support.h"

namespace {

struct Waiting {
  const char* What;
  std::vector<Feed> Feeds;
  Step Until;
};

TEST(SignalsWhileReading, EndTheRunAndLeaveTerminalAndOutputAsTheyWere) {
  const Waiting waits[] = {
      {"no writer has opened the FIFO", {}, AwaitOpen()},
      // Two elements came; the third is waited for.
      {"the writer stopped sending", {{.Path = "a.txt", .Bytes = "0.02 9.5277656204120 ", .Hold = true}},
       AwaitRead("a.txt")},
  };
  for (const Waiting& wait : waits) {
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGALRM}) {
      SCOPED_TRACE(std::string(wait.What) + ", " + strsignal(signal));
      RunPlan plan;
      plan.Args = {"2", "a.txt", "b.txt", "out.txt"};
      plan.Files = {Fifo("a.txt"), RegularFile("b.txt", Fixture("pair_second.txt")),
                    RegularFile("out.txt", OldOutput, 0640)};
      plan.Feeds = wait.Feeds;
      plan.Steps = {Expect("(Y/N) "), Type("y"), wait.Until, Kill(signal)};
      Expected expected;
      expected.Console = BlockD("out.txt") + "\n";
      if (signal == SIGINT) {
        expected.Exit = 255;
        expected.Console += "^C\n";
      } else {
        expected.Signal = signal;
      }
      expected.Files = {{"b.txt", Fixture("pair_second.txt")}, {"out.txt", OldOutput}};
      RunResult result = RunBimixD(plan);
      CheckRun(result, expected);
      EXPECT_EQ(result.Modes["out.txt"], 0640u);
    }
  }
}

// The signals that end the process, sent while it reads the answer in raw
// mode: the terminal gets its modes back and the process ends by the signal.
TEST(SignalsAtAPrompt, EverySignalThatEndsTheProcessRestoresTheTerminal) {
  for (int signal : {SIGTERM, SIGHUP, SIGQUIT, SIGALRM, SIGUSR1, SIGUSR2, SIGXCPU, SIGVTALRM, SIGPROF, SIGABRT,
                     SIGTRAP, SIGSYS, SIGIO, SIGPWR, SIGRTMIN + 2, SIGRTMAX}) {
    SCOPED_TRACE(strsignal(signal));
    RunPlan plan;
    plan.Args = {"2", "a.txt", "b.txt", "out.txt"};
    plan.Files = {RegularFile("a.txt", Fixture("pair_first.txt")), RegularFile("b.txt", Fixture("pair_second.txt")),
                  RegularFile("out.txt", OldOutput, 0640)};
    plan.Steps = {Expect("(Y/N) "), SendSignal(signal)};
    Expected expected;
    expected.Console = BlockD("out.txt");
    expected.Signal = signal;
    expected.Files = {{"a.txt", Fixture("pair_first.txt")}, {"b.txt", Fixture("pair_second.txt")},
                      {"out.txt", OldOutput}};
    CheckRun(RunBimixD(plan), expected);
  }
}

// The break signal while a FIFO named as the output waits for its reader
// ends the run as a break, as for an input FIFO.
TEST(SignalsWhileWriting, BreakWhileTheOutputFifoWaitsForAReader) {
  RunPlan plan;
  plan.Args = {"2", "a.txt", "b.txt", "out.fifo", "y"};
  plan.Files = {RegularFile("a.txt", Fixture("pair_first.txt")), RegularFile("b.txt", Fixture("pair_second.txt")),
                Fifo("out.fifo")};
  plan.Steps = {Expect("(Y/N) "), AwaitOpen(), Kill(SIGINT)};
  Expected expected;
  expected.Exit = 255;
  expected.Console = BlockD("out.fifo") + "\n^C\n";
  expected.Files = {{"a.txt", Fixture("pair_first.txt")}, {"b.txt", Fixture("pair_second.txt")}};
  CheckRun(RunBimixD(plan), expected);
}

// The calls of the write stage, as the program makes them.
const std::vector<long> OpenCalls = {SYS_open, SYS_openat};
const std::vector<long> WriteCalls = {SYS_write};
const std::vector<long> CloseCalls = {SYS_close};
const std::vector<long> RenameCalls = {SYS_rename, SYS_renameat, SYS_renameat2};
const std::string Temporary = ".out.txt.bimix-";

// Signals at the system calls of the write stage, stopped there by tracing:
// before the rename (its commit point) every signal leaves the earlier file
// and no temporary file, whether it ends the process or is a break; a break
// after it is acted on at the finish line with the new file in place.
TEST(SignalsWhileWriting, BeforeTheRenameTheEarlierFileStaysAndNoTemporaryFile) {
  struct {
    const char* What;
    std::vector<long> Calls;
    std::string Subject;
    bool AtExit;
    int Signal;
    bool Replaced = false;
  } const cases[] = {
      {"SIGTERM as the temporary file's open returns", OpenCalls, Temporary, true, SIGTERM},
      {"SIGHUP as the temporary file's open returns", OpenCalls, Temporary, true, SIGHUP},
      {"SIGALRM after the first write of the temporary file", WriteCalls, Temporary, true, SIGALRM},
      {"SIGUSR1 after the first write of the temporary file", WriteCalls, Temporary, true, SIGUSR1},
      {"SIGUSR2 after the first write of the temporary file", WriteCalls, Temporary, true, SIGUSR2},
      {"SIGXCPU after the first write of the temporary file", WriteCalls, Temporary, true, SIGXCPU},
      {"SIGVTALRM after the first write of the temporary file", WriteCalls, Temporary, true, SIGVTALRM},
      {"SIGPROF after the first write of the temporary file", WriteCalls, Temporary, true, SIGPROF},
      {"a break after the first write of the temporary file", WriteCalls, Temporary, true, SIGINT},
      {"a break as the temporary file is closed", CloseCalls, Temporary, false, SIGINT},
      {"a break just after the rename", RenameCalls, Temporary, true, SIGINT, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    RunPlan plan;
    plan.Args = {"2", "a.txt", "b.txt", "out.txt"};
    plan.Files = {RegularFile("a.txt", Fixture("pair_first.txt")), RegularFile("b.txt", Fixture("pair_second.txt")),
                  RegularFile("out.txt", OldOutput, 0640)};
    plan.Steps = {Expect("(Y/N) "), TrapCall("y", c.Calls, c.Subject, c.AtExit, c.Signal)};
    RunResult result = RunBimixD(plan);
    if (result.Failure.rfind(NoTracing, 0) == 0) GTEST_SKIP() << result.Failure;
    Expected expected;
    expected.Console = BlockD("out.txt") + "\n";
    if (c.Signal == SIGINT) {
      expected.Exit = 255;
      expected.Console += "^C\n";
    } else {
      expected.Signal = c.Signal;
    }
    expected.Files = {{"a.txt", Fixture("pair_first.txt")}, {"b.txt", Fixture("pair_second.txt")},
                      {"out.txt", c.Replaced ? Fixture("pair_total.txt") : OldOutput}};
    CheckRun(result, expected);
    EXPECT_EQ(result.Modes["out.txt"], 0640u);
  }
}

// For a name that named nothing, or a link that led nowhere, a signal before
// the rename leaves no file: neither the temporary file nor the empty file
// that the first open made (the link stays).
TEST(SignalsWhileWriting, BeforeTheRenameANewNameLeavesNoFile) {
  for (const auto& [what, calls, signal, name] :
       {std::tuple{"SIGTERM as the temporary file's open returns", OpenCalls, SIGTERM, "new.txt"},
        std::tuple{"SIGHUP after the first write of the temporary file", WriteCalls, SIGHUP, "new.txt"},
        std::tuple{"a link: SIGTERM as the temporary file's open returns", OpenCalls, SIGTERM, "link.txt"},
        std::tuple{"a link: SIGQUIT after the first write of the temporary file", WriteCalls, SIGQUIT, "link.txt"}}) {
    SCOPED_TRACE(what);
    const std::string typed = name;
    RunPlan plan;
    plan.Args = {"2", "a.txt", "b.txt"};
    plan.Files = {RegularFile("a.txt", Fixture("pair_first.txt")), RegularFile("b.txt", Fixture("pair_second.txt")),
                  Folder("kept"), SymbolicLink("link.txt", "kept/new.txt")};
    plan.Steps = {Expect(OutputPrompt), TrapCall(typed + "\r", calls, ".new.txt.bimix-", true, signal)};
    RunResult result = RunBimixD(plan);
    if (result.Failure.rfind(NoTracing, 0) == 0) GTEST_SKIP() << result.Failure;
    Expected expected;
    expected.Console = OutputPrompt + typed + "\n";
    expected.Signal = signal;
    expected.Files = {{"a.txt", Fixture("pair_first.txt")}, {"b.txt", Fixture("pair_second.txt")}};
    expected.Links = {{"link.txt", "kept/new.txt"}};
    CheckRun(result, expected);
  }
}

// The temporary file gives no access to group and others while it is
// written, and has the earlier file's mode before it takes its place.
TEST(SignalsWhileWriting, TheTemporaryFileIsPrivateUntilItHasTheFinalMode) {
  for (unsigned earlier : {0600u, 0644u, 0660u}) {
    SCOPED_TRACE(earlier);
    std::vector<unsigned> seen;
    auto look = [&seen](const std::string& runDir) {
      for (const auto& entry : std::filesystem::directory_iterator(runDir)) {
        struct stat info;
        if (entry.path().filename().string().rfind(".out.txt.bimix-", 0) == 0 &&
            stat(entry.path().c_str(), &info) == 0)
          seen.push_back(info.st_mode & 07777);
      }
    };
    for (bool atRename : {false, true}) {
      RunPlan plan;
      plan.Args = {"2", "a.txt", "b.txt", "out.txt"};
      plan.Files = {RegularFile("a.txt", Fixture("pair_first.txt")),
                    RegularFile("b.txt", Fixture("pair_second.txt")), RegularFile("out.txt", OldOutput, earlier)};
      plan.Steps = {Expect("(Y/N) "), atRename ? TrapCall("y", RenameCalls, Temporary, false, 0, look)
                                               : TrapCall("y", OpenCalls, Temporary, true, 0, look)};
      RunResult result = RunBimixD(plan);
      if (result.Failure.rfind(NoTracing, 0) == 0) GTEST_SKIP() << result.Failure;
      Expected expected;
      expected.Console = BlockD("out.txt") + Accepted();
      expected.Files = {{"a.txt", Fixture("pair_first.txt")}, {"b.txt", Fixture("pair_second.txt")},
                        {"out.txt", Fixture("pair_total.txt")}};
      CheckRun(result, expected);
      EXPECT_EQ(result.Modes["out.txt"], earlier);
    }
    EXPECT_EQ(seen, (std::vector<unsigned>{0600u, earlier}));
  }
}

// A signal during a rewrite in place (the earlier file has a second hard
// link) is held from the reservation of the file's room until the file holds
// the whole content, is flushed and the temporary file is gone: the run then
// ends by it, with the new totals under both names and nothing beside them.
TEST(SignalsWhileWriting, DuringARewriteInPlaceASignalWaitsForTheWholeFile) {
  const struct {
    const char* What;
    std::vector<long> Calls;
  } cases[] = {{"SIGTERM as the room is reserved", {SYS_fallocate}},
               {"SIGTERM at the first write to the file", WriteCalls},
               {"SIGTERM as the file is cut to its length", {SYS_ftruncate}},
               {"SIGTERM in the file's flush", {SYS_fsync}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    RunPlan plan;
    plan.Args = {"2", "a.txt", "b.txt", "out.txt"};
    plan.Files = {RegularFile("a.txt", Fixture("pair_first.txt")), RegularFile("b.txt", Fixture("pair_second.txt")),
                  RegularFile("out.txt", OldOutput)};
    plan.Steps = {Act([](const std::string& runDir) {
                    ASSERT_EQ(link((runDir + "/out.txt").c_str(), (runDir + "/other.txt").c_str()), 0);
                  }),
                  Expect("(Y/N) "), TrapCall("y", c.Calls, "/out.txt", false, SIGTERM)};
    RunResult result = RunBimixD(plan);
    if (result.Failure.rfind(NoTracing, 0) == 0) GTEST_SKIP() << result.Failure;
    EXPECT_EQ(result.Signal, SIGTERM) << Describe(result);
    EXPECT_EQ(result.Files["out.txt"], Fixture("pair_total.txt")) << Describe(result);
    EXPECT_EQ(result.Files["other.txt"], Fixture("pair_total.txt"));
    EXPECT_EQ(result.Files.size(), 4u) << Describe(result);
  }
}

// SIGTERM at random instants of whole runs that rewrite a hard-linked file
// of a few megabytes in place: every run leaves the earlier content or the
// new content, and no temporary file.
TEST(SignalsWhileWriting, ASignalAtAnyInstantOfARewriteInPlaceLosesNothing) {
  // An emulator's own signal handling would set the instants, not the program's.
  if (ProgramIsEmulated()) GTEST_SKIP() << "signals at random instants are sent to a program run natively only";
  const char* other = getenv("BIMIX_E2E_PROGRAM");
  const std::string program = other != nullptr && *other != '\0' ? other : BIMIXD_PATH;
  const std::string folder = std::filesystem::temp_directory_path() / ("bimix-signals-" + std::to_string(getpid()));
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  auto put = [&folder](const std::string& name, const std::string& bytes) {
    std::ofstream(folder + "/" + name, std::ios::binary) << bytes;
  };
  auto get = [&folder](const std::string& name) {
    std::ifstream in(folder + "/" + name, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  };
  put("a.txt", Fixture("wide_first.txt"));
  put("b.txt", Fixture("wide_second.txt"));
  const std::string total = Fixture("wide_total.txt");
  // One run, signalled after delay microseconds (never, when negative); how long it took.
  const std::string earlier = OldOutput + std::string(4 << 20, 'x');
  auto run = [&](long delay) {
    for (const char* name : {"out.txt", "other.txt"}) unlink((folder + "/" + name).c_str());
    put("out.txt", earlier);
    if (link((folder + "/out.txt").c_str(), (folder + "/other.txt").c_str()) != 0) ADD_FAILURE() << "link: " << errno;
    const auto start = std::chrono::steady_clock::now();
    pid_t child = fork();
    if (child == 0) {
      setsid();
      int null = open("/dev/null", O_RDWR);
      for (int fd = 0; fd <= 2; ++fd) dup2(null, fd);
      if (chdir(folder.c_str()) != 0) _exit(98);
      execl(program.c_str(), "BimixD", "50", "a.txt", "b.txt", "out.txt", "y", (char*)nullptr);
      _exit(99);
    }
    if (delay >= 0) {
      std::this_thread::sleep_for(std::chrono::microseconds(delay));
      kill(child, SIGTERM);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count();
  };
  const long span = long(run(-1));
  ASSERT_EQ(get("out.txt"), total);
  std::mt19937 random(12345);
  int runs = 0, lost = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  while (std::chrono::steady_clock::now() < deadline) {
    const long delay = long(random() % unsigned(span + 1));
    run(delay);
    ++runs;
    std::vector<std::string> temporaries;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
      if (entry.path().filename().string().rfind(".out.txt.bimix-", 0) == 0) temporaries.push_back(entry.path().filename());
    const std::string out = get("out.txt");
    bool whole = temporaries.empty() && (out == earlier || out == total);
    if (!whole || get("other.txt") != out) {
      ++lost;
      ADD_FAILURE() << "run " << runs << " (" << delay << " us): out.txt holds " << out.size() << " bytes, "
                    << temporaries.size() << " temporary files";
      if (lost >= 3) break;
    }
    for (const std::string& name : temporaries) unlink((folder + "/" + name).c_str());
  }
  std::filesystem::remove_all(folder);
  RecordProperty("runs", runs);
  EXPECT_EQ(lost, 0) << "of " << runs << " runs";
}

// With SIGXFSZ at its default action where the run starts, a write of the
// temporary file past the limit on file sizes is still the failed write's
// stop (EFBIG), with the temporary file removed and the earlier file kept.
TEST(SignalsWhileWriting, FileSizeLimitLeavesNoTemporaryFile) {
  RunPlan plan;
  plan.Args = {"50", "a.txt", "b.txt", "out.txt", "y"};
  plan.Files = {RegularFile("a.txt", Fixture("wide_first.txt")), RegularFile("b.txt", Fixture("wide_second.txt")),
                RegularFile("out.txt", OldOutput, 0640)};
  plan.FileSizeLimit = 3 * 4096 + 100;
  plan.KeepFileSizeSignal = true;
  Expected expected;
  expected.Exit = EFBIG;
  expected.Report = EFBIG;
  expected.Console = BlockD("out.txt") + "\n";
  expected.Files = {{"a.txt", Fixture("wide_first.txt")}, {"b.txt", Fixture("wide_second.txt")},
                    {"out.txt", OldOutput}};
  CheckRun(RunBimixD(plan), expected);
}

// --- job control in an interactive shell -------------------------------------

std::vector<RunEntry> ShellFiles() {
  return {RegularFile("a.txt", Fixture("pair_first.txt")), RegularFile("b.txt", Fixture("pair_second.txt")),
          RegularFile("out.txt", OldOutput)};
}

// Raw mode as the program sets it: no signals from keys, no output processing.
bool LooksRaw(const TerminalModes& modes) { return (modes.Local & ISIG) == 0 && (modes.Output & OPOST) == 0; }

// The shell's own modes, saved in a file, so that they can be compared after the runs.
void SaveModes(InteractiveShell& shell, const std::string& file) {
  TypeInShell(shell, "stty -g > " + file + "\r");
  ExpectInShell(shell, "$ ");
}

// The run finished with the pair's totals in out.txt, and the shell's modes
// are those saved in before.txt.
void ExpectFinishedAndModesKept(InteractiveShell& shell) {
  ASSERT_TRUE(ExpectInShell(shell, "BimixD finished.")) << shell.Failure << shell.Console;
  ASSERT_TRUE(ExpectInShell(shell, "$ ")) << shell.Failure;
  SaveModes(shell, "after.txt");
  EXPECT_EQ(ShellFile(shell, "after.txt"), ShellFile(shell, "before.txt"));
  EXPECT_EQ(ShellFile(shell, "out.txt"), Fixture("pair_total.txt"));
}

#define START_SHELL(shell)                                                          \
  InteractiveShell shell;                                                           \
  if (!StartShell(shell, ShellFiles()) && shell.Failure.rfind("no shell", 0) == 0) \
    GTEST_SKIP() << shell.Failure;                                                  \
  ASSERT_EQ(shell.Failure, "")

// A run started in the background: what it writes up to its first question
// goes out at once, the question itself waits.  Its first read would change
// the modes, so it is stopped (SIGTTOU) before that, with the terminal still
// the shell's and nothing written on the shell's line.  Brought to the
// foreground, it shows the question once, on the line after the shell's own,
// and the run goes on.
TEST(JobControl, ABackgroundRunAsksOnlyOnceItIsInTheForeground) {
  START_SHELL(shell);
  SaveModes(shell, "before.txt");
  const struct {
    std::string Args;                  // after the program's name
    std::string Before;                // shown while in the background ("": nothing)
    std::string Question;              // the first line that asks
    std::vector<std::string> Answers;  // typed at each read in turn
  } cases[] = {
      {"", "", CountPrompt, {"2\r", "a.txt\r", "b.txt\r", "out.txt\r", "y"}},
      {" 2", "", FirstPrompt, {"a.txt\r", "b.txt\r", "out.txt\r", "y"}},
      // The block's first line (the shell's prompt may come between the
      // blank line before it and the line itself).
      {" 2 a.txt b.txt out.txt", "output-file\r\n", "exists already. Overwrite? (Y/N) ", {"y"}},
  };
  for (const auto& c : cases) {
    const std::string command = std::string(ShellProgramName()) + c.Args;
    SCOPED_TRACE(command + " &");
    const size_t from = shell.Cursor;
    TypeInShell(shell, command + " &\r");
    if (!c.Before.empty()) {
      ASSERT_TRUE(ExpectInShell(shell, c.Before)) << shell.Failure << shell.Console;
    }
    ASSERT_TRUE(ExpectInShell(shell, "Stopped(SIGTTOU)")) << shell.Failure << shell.Console;
    EXPECT_EQ(shell.Console.find(c.Question, from), std::string::npos) << shell.Console.substr(from);
    EXPECT_FALSE(LooksRaw(ShellTerminalModes(shell))) << shell.Console;
    TypeInShell(shell, "fg\r");
    // The shell shows the job's command; the question follows on the next line.
    ASSERT_TRUE(ExpectInShell(shell, "fg\r\n" + command + "\r\n" + c.Question)) << shell.Failure
                                                                                 << shell.Console.substr(from);
    for (size_t i = 0; i < c.Answers.size(); ++i) {
      ASSERT_GT(AwaitJobReading(shell), 0) << shell.Failure << shell.Console.substr(from);
      TypeInShell(shell, c.Answers[i]);
    }
    ExpectFinishedAndModesKept(shell);
    const std::string run = shell.Console.substr(from);
    EXPECT_EQ(run.find(c.Question), run.rfind(c.Question)) << "asked twice: " << run;
  }
}

// Stopped from outside at each prompt and resumed: in the background the
// terminal stays the shell's (the read waits, stopped by SIGTTOU); in the
// foreground the prompt and what was typed are shown again after a line end,
// and the typed text is still the line's.
TEST(JobControl, AJobStoppedDuringAReadShowsItsLineAgainWhenResumedInTheForeground) {
  START_SHELL(shell);
  SaveModes(shell, "before.txt");
  TypeInShell(shell, std::string(ShellProgramName()) + "\r");
  struct Prompt {
    std::string Line;   // what the read shows
    std::string Typed;  // typed before the stop
    std::string Rest;   // typed after the resume
  } const prompts[] = {{CountPrompt, "2", "\r"},
                       {FirstPrompt, "a.t", "xt\r"},
                       {SecondPrompt, "b", ".txt\r"},
                       {OutputPrompt, "", "out.txt\r"},
                       {"exists already. Overwrite? (Y/N) ", "", "y"}};
  bool throughBackground = true;
  for (const Prompt& prompt : prompts) {
    SCOPED_TRACE(prompt.Line);
    ASSERT_TRUE(ExpectInShell(shell, prompt.Line)) << shell.Failure << shell.Console;
    pid_t job = AwaitJobReading(shell);
    ASSERT_GT(job, 0) << shell.Failure << shell.Console;
    if (!prompt.Typed.empty()) {
      TypeInShell(shell, prompt.Typed);
      ASSERT_TRUE(ExpectInShell(shell, prompt.Typed)) << shell.Failure;
    }
    kill(-job, SIGTSTP);
    ASSERT_TRUE(ExpectInShell(shell, "Stopped(SIGTSTP)")) << shell.Failure << shell.Console;
    EXPECT_FALSE(LooksRaw(ShellTerminalModes(shell)));
    if (throughBackground) {
      TypeInShell(shell, "bg\r");
      ASSERT_TRUE(ExpectInShell(shell, "Stopped(SIGTTOU)")) << shell.Failure << shell.Console;
      EXPECT_FALSE(LooksRaw(ShellTerminalModes(shell)));
    }
    throughBackground = !throughBackground;
    TypeInShell(shell, "fg\r");
    ASSERT_TRUE(ExpectInShell(shell, "\r\n" + prompt.Line + prompt.Typed)) << shell.Failure << shell.Console;
    ASSERT_GT(AwaitJobReading(shell), 0) << shell.Failure << shell.Console;
    TypeInShell(shell, prompt.Rest);
  }
  ExpectFinishedAndModesKept(shell);
}

// SIGCONT over and over while the whole dialogue is typed, several runs in a
// row: every read leaves the terminal as it found it.
TEST(JobControl, AStreamOfSigcontNeverLeavesTheTerminalRaw) {
  START_SHELL(shell);
  SaveModes(shell, "before.txt");
  for (int run = 0; run < 60; ++run) {
    SCOPED_TRACE("run " + std::to_string(run + 1));
    TypeInShell(shell, std::string(ShellProgramName()) + "\r");
    pid_t job = AwaitJobReading(shell);
    ASSERT_GT(job, 0) << shell.Failure << shell.Console;
    std::atomic<bool> stop{false};
    // Under an emulator every signal costs the program far more than the
    // sender, so an unpaced stream would starve it: pace the stream there
    // to a signal a millisecond, still many per mode change.
    std::thread sender([&] {
      while (!stop) {
        kill(-job, SIGCONT);
        if (ProgramIsEmulated())
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
        else
          std::this_thread::yield();
      }
    });
    for (const char* keys : {"2\r", "a.txt\r", "b.txt\r", "out.txt\r", "y"}) {
      if (AwaitJobReading(shell, false) <= 0) break;
      TypeInShell(shell, keys);
    }
    bool finished = ExpectInShell(shell, "BimixD finished.") && ExpectInShell(shell, "$ ");
    stop = true;
    sender.join();
    ASSERT_TRUE(finished) << shell.Failure << shell.Console;
    EXPECT_FALSE(LooksRaw(ShellTerminalModes(shell)));
  }
  SaveModes(shell, "after.txt");
  EXPECT_EQ(ShellFile(shell, "after.txt"), ShellFile(shell, "before.txt"));
}

}  // namespace
