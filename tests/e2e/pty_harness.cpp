// The end-to-end harness (see pty_harness.h).
//
// A run lives in its own temporary root:
//
//   <root>/run/        the program's working folder, laid out from RunPlan::Files
//   <root>/stdin.bin   its standard input, when one is given
//   <root>/stdout.bin  its standard output (unless a device is named)
//   <root>/stderr.bin  its standard error
//
// With a terminal, the harness opens a pseudo-terminal pair and keeps both
// sides: the master to play the keys and read the console, the terminal side
// to watch its modes.  The child starts a new session, makes the terminal
// side its controlling terminal, and runs the program.  Keys are sent only
// while the terminal is in raw mode and the program sleeps in its read: the
// program's own echo and editing are in force only then, and a key that
// arrives while the terminal is in canonical mode would be echoed by the
// terminal itself.  A signal is sent under the same condition, so that it
// finds the program waiting at a prompt.
//
// After the program has ended, the harness reads the modes once more, closes
// its terminal side and reads the master to its end: the system delivers
// every byte the program wrote before it reports the end.
#include "e2e/pty_harness.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#ifndef BIMIXD_PATH
#error "BIMIXD_PATH must name the console program"
#endif

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

struct Session {
  int Master = -1;
  int Terminal = -1;  // our own descriptor of the terminal side
  pid_t Child = -1;
  bool Reaped = false;
  int Status = 0;
  std::string Console;
  size_t Cursor = 0;  // where the next Expect starts looking
  Clock::time_point Deadline;
};

std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void WriteWholeFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), std::streamsize(bytes.size()));
}

std::string MakeRoot() {
  const char* tmp = getenv("TMPDIR");
  std::string pattern = std::string(tmp != nullptr && tmp[0] != '\0' ? tmp : "/tmp") + "/bimix-e2e-XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  if (mkdtemp(name.data()) == nullptr) {
    perror("mkdtemp");
    abort();
  }
  return name.data();
}

void LayFiles(const std::string& runDir, const std::vector<RunEntry>& files) {
  for (const RunEntry& entry : files) {
    std::string path = runDir + "/" + entry.Path;
    fs::create_directories(fs::path(path).parent_path());
    switch (entry.Kind) {
      case EntryKind::Regular:
        WriteWholeFile(path, entry.Bytes);
        chmod(path.c_str(), entry.Mode);
        break;
      case EntryKind::Folder:
        fs::create_directories(path);
        chmod(path.c_str(), entry.Mode);
        break;
      case EntryKind::Link:
        if (symlink(entry.Bytes.c_str(), path.c_str()) != 0) {
          perror("symlink");
          abort();
        }
        break;
    }
  }
}

void CollectFiles(const std::string& runDir, RunResult& result) {
  std::error_code error;
  for (auto it = fs::recursive_directory_iterator(runDir, error); it != fs::recursive_directory_iterator();
       it.increment(error)) {
    if (error) break;
    std::string relative = it->path().lexically_relative(runDir).generic_string();
    struct stat info;
    if (lstat(it->path().c_str(), &info) != 0) continue;
    if (S_ISLNK(info.st_mode)) {
      result.Links[relative] = fs::read_symlink(it->path()).string();
    } else if (S_ISREG(info.st_mode)) {
      result.Files[relative] = ReadWholeFile(it->path());
      result.Modes[relative] = info.st_mode & 07777;
    }
  }
}

TerminalModes ModesOf(int fd) {
  struct termios modes;
  if (tcgetattr(fd, &modes) != 0) return TerminalModes{};
  return TerminalModes{modes.c_iflag, modes.c_oflag, modes.c_cflag, modes.c_lflag};
}

// The process state letter of /proc/<pid>/stat ('S' while it sleeps in a read).
char ProcessState(pid_t pid) {
  std::string stat = ReadWholeFile("/proc/" + std::to_string(pid) + "/stat");
  size_t close = stat.rfind(')');
  if (close == std::string::npos || close + 2 >= stat.size()) return '?';
  return stat[close + 2];
}

bool PollChild(Session& s) {
  if (s.Reaped) return true;
  pid_t done = waitpid(s.Child, &s.Status, WNOHANG);
  if (done == s.Child) s.Reaped = true;
  return s.Reaped;
}

// Reads what the terminal has for us, waiting up to waitMs for the first byte.
void ReadConsole(Session& s, int waitMs) {
  if (s.Master < 0) {
    if (waitMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(waitMs));
    return;
  }
  struct pollfd ready = {s.Master, POLLIN, 0};
  int wait = waitMs;
  while (poll(&ready, 1, wait) > 0 && (ready.revents & POLLIN)) {
    char block[4096];
    ssize_t n = read(s.Master, block, sizeof block);
    if (n <= 0) return;
    s.Console.append(block, size_t(n));
    wait = 0;
  }
}

bool PastDeadline(const Session& s) { return Clock::now() >= s.Deadline; }

bool PlayExpect(Session& s, const std::string& text, std::string& failure) {
  for (;;) {
    size_t at = s.Console.find(text, s.Cursor);
    if (at != std::string::npos) {
      s.Cursor = at + text.size();
      return true;
    }
    if (PastDeadline(s) || PollChild(s)) {
      ReadConsole(s, 50);
      at = s.Console.find(text, s.Cursor);
      if (at != std::string::npos) {
        s.Cursor = at + text.size();
        return true;
      }
      failure = std::string(s.Reaped ? "the program ended" : "time ran out") + " before the console showed \"" +
                text + "\"";
      return false;
    }
    ReadConsole(s, 20);
  }
}

// Waits until the program sleeps in a read of the terminal in raw mode (with
// no terminal: until it sleeps).
bool AwaitReadingKeys(Session& s, std::string& failure) {
  for (;;) {
    bool raw = s.Terminal < 0 || (ModesOf(s.Terminal).Local & ICANON) == 0;
    if (raw && ProcessState(s.Child) == 'S') return true;
    if (PastDeadline(s) || PollChild(s)) {
      failure = s.Reaped ? "the program ended before it read a key" : "time ran out waiting for a read in raw mode";
      return false;
    }
    ReadConsole(s, 2);
  }
}

bool PlayType(Session& s, const std::string& keys, std::string& failure) {
  if (s.Master < 0) {
    failure = "keys can be typed only on a terminal";
    return false;
  }
  if (!AwaitReadingKeys(s, failure)) return false;
  size_t done = 0;
  while (done < keys.size()) {
    ssize_t n = write(s.Master, keys.data() + done, keys.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      failure = "writing the keys failed";
      return false;
    }
    done += size_t(n);
  }
  return true;
}

bool PlayStep(Session& s, const Step& step, std::string& failure) {
  switch (step.Kind) {
    case StepKind::Expect:
      if (s.Master < 0) {
        failure = "the console can be watched only on a terminal";
        return false;
      }
      return PlayExpect(s, step.Text, failure);
    case StepKind::Type:
      return PlayType(s, step.Text, failure);
    case StepKind::Signal:
      if (!AwaitReadingKeys(s, failure)) return false;
      kill(s.Child, step.Signal);
      return true;
    case StepKind::Pause: {
      Clock::time_point until = Clock::now() + std::chrono::milliseconds(step.Milliseconds);
      while (Clock::now() < until) ReadConsole(s, 5);
      return true;
    }
  }
  return false;
}

// The child: a new session, the standard streams, the limits, the program.
// Only async-signal-safe calls between fork and exec.
[[noreturn]] void StartChild(const RunPlan& plan, const char* terminalName, const char* runDir, const char* stdinPath,
                             const char* stdoutPath, const char* stderrPath, char* const* argv) {
  setsid();
  if (terminalName != nullptr) {
    int terminal = open(terminalName, O_RDWR);
    if (terminal < 0 || ioctl(terminal, TIOCSCTTY, 0) != 0) _exit(126);
    if (terminal > 2) close(terminal);
  }
  int in = open(stdinPath, O_RDONLY);
  int out = plan.StdoutDevice.empty() ? open(stdoutPath, O_WRONLY | O_CREAT | O_TRUNC, 0644)
                                      : open(plan.StdoutDevice.c_str(), O_WRONLY);
  int err = open(stderrPath, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (in < 0 || out < 0 || err < 0) _exit(126);
  dup2(in, 0);
  dup2(out, 1);
  dup2(err, 2);
  for (int fd : {in, out, err})
    if (fd > 2) close(fd);

  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGTSTP, SIGTTOU, SIGTTIN}) signal(sig, SIG_DFL);
  if (plan.FileSizeLimit >= 0) {
    struct rlimit limit = {rlim_t(plan.FileSizeLimit), rlim_t(plan.FileSizeLimit)};
    setrlimit(RLIMIT_FSIZE, &limit);
    signal(SIGXFSZ, SIG_IGN);  // a write past the limit then fails with EFBIG
  }
  umask(022);
  if (chdir(runDir) != 0) _exit(126);
  execv(BIMIXD_PATH, argv);
  _exit(127);
}

bool OpenTerminalPair(Session& s, std::string& terminalName) {
  s.Master = posix_openpt(O_RDWR | O_NOCTTY);
  if (s.Master < 0 || grantpt(s.Master) != 0 || unlockpt(s.Master) != 0) return false;
  fcntl(s.Master, F_SETFD, FD_CLOEXEC);
  char name[PATH_MAX];
  if (ptsname_r(s.Master, name, sizeof name) != 0) return false;
  terminalName = name;
  s.Terminal = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (s.Terminal < 0) return false;
  struct winsize size = {25, 80, 0, 0};
  ioctl(s.Terminal, TIOCSWINSZ, &size);
  return true;
}

// Waits for the end of the program, reading the console meanwhile.
void AwaitEnd(Session& s, RunResult& result) {
  while (!PollChild(s)) {
    if (PastDeadline(s)) {
      result.TimedOut = true;
      kill(s.Child, SIGKILL);
      waitpid(s.Child, &s.Status, 0);
      s.Reaped = true;
      break;
    }
    ReadConsole(s, 10);
  }
}

// The console to its end, once our own terminal side is closed.
void DrainConsole(Session& s) {
  if (s.Master < 0) return;
  Clock::time_point limit = Clock::now() + std::chrono::seconds(5);
  for (;;) {
    struct pollfd ready = {s.Master, POLLIN, 0};
    int n = poll(&ready, 1, 200);
    if (n < 0 && errno == EINTR) continue;
    if (n > 0 && (ready.revents & (POLLIN | POLLHUP | POLLERR))) {
      char block[4096];
      ssize_t got = read(s.Master, block, sizeof block);
      if (got <= 0) return;  // EIO: the terminal side is closed and nothing is left
      s.Console.append(block, size_t(got));
    }
    if (Clock::now() >= limit) return;
  }
}

}  // namespace

RunEntry RegularFile(const std::string& path, const std::string& bytes, unsigned mode) {
  return RunEntry{EntryKind::Regular, path, bytes, mode};
}

RunEntry Folder(const std::string& path, unsigned mode) { return RunEntry{EntryKind::Folder, path, "", mode}; }

RunEntry SymbolicLink(const std::string& path, const std::string& target) {
  return RunEntry{EntryKind::Link, path, target, 0};
}

Step Expect(const std::string& text) { return Step{StepKind::Expect, text, 0, 0}; }
Step Type(const std::string& keys) { return Step{StepKind::Type, keys, 0, 0}; }
Step SendSignal(int signal) { return Step{StepKind::Signal, "", signal, 0}; }
Step Pause(int milliseconds) { return Step{StepKind::Pause, "", 0, milliseconds}; }

bool operator==(const TerminalModes& a, const TerminalModes& b) {
  return a.Input == b.Input && a.Output == b.Output && a.Control == b.Control && a.Local == b.Local;
}

const std::string& ProgramPath() {
  static const std::string path = [] {
    char resolved[PATH_MAX];
    return std::string(realpath(BIMIXD_PATH, resolved) != nullptr ? resolved : BIMIXD_PATH);
  }();
  return path;
}

std::string NormaliseLineEnds(const std::string& bytes) {
  std::string text;
  text.reserve(bytes.size());
  for (size_t i = 0; i < bytes.size(); ++i) {
    size_t end = i;
    while (end < bytes.size() && bytes[end] == '\r') ++end;
    if (end > i && end < bytes.size() && bytes[end] == '\n') {
      i = end - 1;  // the CRs of a line end; the LF follows
      continue;
    }
    text += bytes[i];
  }
  return text;
}

RunResult RunBimixD(const RunPlan& plan) {
  RunResult result;
  result.WithTerminal = plan.WithTerminal;
  const std::string root = MakeRoot();
  const std::string runDir = root + "/run";
  const std::string stdinPath = plan.HasStdin ? root + "/stdin.bin" : "/dev/null";
  const std::string stdoutPath = root + "/stdout.bin";
  const std::string stderrPath = root + "/stderr.bin";
  fs::create_directories(runDir);
  LayFiles(runDir, plan.Files);
  if (plan.HasStdin) WriteWholeFile(stdinPath, plan.Stdin);

  std::vector<std::string> words;
  words.push_back(BIMIXD_PATH);
  words.insert(words.end(), plan.Args.begin(), plan.Args.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  Session s;
  s.Deadline = Clock::now() + std::chrono::milliseconds(plan.TimeoutMs);
  std::string terminalName;
  if (plan.WithTerminal) {
    if (!OpenTerminalPair(s, terminalName)) {
      result.Failure = "no pseudo-terminal could be opened";
      fs::remove_all(root);
      return result;
    }
    result.Before = ModesOf(s.Terminal);
  }

  fflush(nullptr);
  s.Child = fork();
  if (s.Child == 0)
    StartChild(plan, plan.WithTerminal ? terminalName.c_str() : nullptr, runDir.c_str(), stdinPath.c_str(),
               stdoutPath.c_str(), stderrPath.c_str(), argv.data());

  for (size_t i = 0; i < plan.Steps.size() && result.Failure.empty(); ++i) {
    std::string failure;
    if (!PlayStep(s, plan.Steps[i], failure)) result.Failure = "step " + std::to_string(i + 1) + ": " + failure;
  }
  if (!result.Failure.empty() && !PollChild(s)) {
    result.TimedOut = true;
    kill(s.Child, SIGKILL);
  }
  AwaitEnd(s, result);

  if (s.Terminal >= 0) {
    result.After = ModesOf(s.Terminal);
    close(s.Terminal);
  }
  DrainConsole(s);
  if (s.Master >= 0) close(s.Master);

  if (WIFEXITED(s.Status)) {
    result.Exited = true;
    result.ExitCode = WEXITSTATUS(s.Status);
  } else if (WIFSIGNALED(s.Status)) {
    result.Signal = WTERMSIG(s.Status);
  }
  result.Stdout = plan.StdoutDevice.empty() ? ReadWholeFile(stdoutPath) : "";
  result.Stderr = ReadWholeFile(stderrPath);
  result.ConsoleRaw = plan.WithTerminal ? s.Console : result.Stderr;
  result.Console = NormaliseLineEnds(result.ConsoleRaw);
  CollectFiles(runDir, result);
  fs::remove_all(root);
  return result;
}

namespace {

std::string Escaped(const std::string& bytes) {
  std::string text;
  for (unsigned char c : bytes) {
    if (c == '\n') {
      text += "\\n\n";
    } else if (c == '\\') {
      text += "\\\\";
    } else if (c < 32 || c >= 127) {
      char hex[8];
      snprintf(hex, sizeof hex, "\\x%02X", c);
      text += hex;
    } else {
      text += char(c);
    }
  }
  return text;
}

}  // namespace

std::string Describe(const RunResult& result) {
  std::ostringstream text;
  if (result.Exited) text << "exit code " << result.ExitCode;
  if (result.Signal != 0) text << "ended by signal " << result.Signal;
  if (result.TimedOut) text << " (timed out)";
  if (!result.Failure.empty()) text << "\nfailure: " << result.Failure;
  text << "\n--- console:\n" << Escaped(result.ConsoleRaw) << "\n--- stdout:\n" << Escaped(result.Stdout);
  if (!result.Stderr.empty() && result.ConsoleRaw != result.Stderr) text << "\n--- stderr:\n" << Escaped(result.Stderr);
  text << "\n--- files:";
  for (const auto& [name, bytes] : result.Files) text << "\n  " << name << " (" << bytes.size() << " bytes)";
  for (const auto& [name, target] : result.Links) text << "\n  " << name << " -> " << target;
  return text.str();
}
