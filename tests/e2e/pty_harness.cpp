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
// every byte the program wrote before it reports the end.  The ended program
// is looked at once before it is reaped: its read count in /proc/<pid>/io
// covers its whole life then.
//
// A FIFO of the plan's feeds gets a thread of its own, which waits for the
// program to open the FIFO, writes, and counts what the FIFO took.
//
// An unprivileged run (as root) gives the run folder and its entries to user
// and group 65534 and makes the temporary root passable for them; the child
// drops to that user after it has its terminal and its standard streams.
#include "e2e/pty_harness.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>

#ifndef BIMIXD_PATH
#error "BIMIXD_PATH must name the console program"
#endif

namespace fs = std::filesystem;

bool ProgramIsEmulated() { return getenv("BIMIX_E2E_RUNNER") != nullptr; }

namespace {

// The program under test: the one built beside these tests, or another one
// (BIMIX_E2E_PROGRAM), such as a cross build's, started through a runner
// (BIMIX_E2E_RUNNER, an emulator command, words split at blanks).
const char* ProgramUnderTest() {
  const char* other = getenv("BIMIX_E2E_PROGRAM");
  return other != nullptr && *other != '\0' ? other : BIMIXD_PATH;
}

// How much longer than natively a run may take to reach each point: an
// emulator runs the program several times slower, and much slower still
// while signals rain on it.  Only the time limits grow; nothing else of a
// test changes.
int TimeScale() { return ProgramIsEmulated() ? 5 : 1; }

// What the program wrote to standard error, without the lines that an
// emulator itself writes there when the program ends by a signal whose
// default action dumps core ("qemu: uncaught target signal 3 (Quit) - core
// dumped"): those are the runner's, not the program's.
std::string WithoutRunnerReports(const std::string& text) {
  if (getenv("BIMIX_E2E_RUNNER") == nullptr) return text;
  const std::string mark = "qemu: uncaught target signal ";
  std::string kept;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    end = end == std::string::npos ? text.size() : end + 1;
    if (text.compare(at, mark.size(), mark) != 0) kept.append(text, at, end - at);
    at = end;
  }
  return kept;
}

// The runner's words, the first one found on the PATH; empty without one.
const std::vector<std::string>& RunnerWords() {
  static const std::vector<std::string> words = [] {
    std::vector<std::string> result;
    std::istringstream text(getenv("BIMIX_E2E_RUNNER") != nullptr ? getenv("BIMIX_E2E_RUNNER") : "");
    for (std::string word; text >> word;) result.push_back(word);
    if (!result.empty() && result[0].find('/') == std::string::npos) {
      std::istringstream path(getenv("PATH") != nullptr ? getenv("PATH") : "/usr/bin:/bin");
      for (std::string folder; std::getline(path, folder, ':');) {
        if (access((folder + "/" + result[0]).c_str(), X_OK) == 0) {
          result[0] = folder + "/" + result[0];
          break;
        }
      }
    }
    return result;
  }();
  return words;
}

using Clock = std::chrono::steady_clock;

constexpr uid_t NobodyId = 65534;

struct Session {
  int Master = -1;
  int Terminal = -1;  // our own descriptor of the terminal side
  pid_t Child = -1;
  bool Reaped = false;
  int Status = 0;
  std::string Console;
  size_t Cursor = 0;  // where the next Expect starts looking
  Clock::time_point Deadline;
  std::string RunDir;        // its full, resolved path
  long long ReadChars = -1;  // taken from the ended program before it is reaped
};

std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// A file of the run folder, also one that its mode keeps from its owner.
std::string ReadRunFile(const std::string& path, mode_t mode) {
  if (access(path.c_str(), R_OK) == 0) return ReadWholeFile(path);
  chmod(path.c_str(), mode | S_IRUSR);
  std::string bytes = ReadWholeFile(path);
  chmod(path.c_str(), mode);
  return bytes;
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
      case EntryKind::Fifo:
        if (mkfifo(path.c_str(), entry.Mode) != 0) {
          perror("mkfifo");
          abort();
        }
        chmod(path.c_str(), entry.Mode);
        break;
      case EntryKind::Regular:
        WriteWholeFile(path, entry.Bytes);
        if (entry.Filler > 0) {
          std::ofstream out(path, std::ios::binary | std::ios::app);
          for (long long left = entry.Filler; left > 0;) {
            long long part = std::min<long long>(left, (long long)FillerText().size());
            out.write(FillerText().data(), std::streamsize(part));
            left -= part;
          }
        }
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

// Mounts a file system of bytes at path, in a mount namespace of this
// process alone (entered once: nothing mounted here reaches the system).
int EnterMountNamespace() {
  static int entered = -1;  // errno of entering, 0 when done
  if (entered < 0) {
    entered = 0;
    if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
      entered = errno;
  }
  return entered;
}

bool MountSmallFileSystem(const std::string& path, long bytes, long inodes, std::string& failure) {
  int error = EnterMountNamespace();
  if (error == 0) {
    fs::create_directories(path);
    std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
    if (inodes > 0) options += ",nr_inodes=" + std::to_string(inodes);
    if (mount("tmpfs", path.c_str(), "tmpfs", 0, options.c_str()) != 0) error = errno;
  }
  if (error != 0) failure = std::string(NoSmallFileSystem) + ": " + strerror(error);
  return error == 0;
}

// Gives the run folder and everything in it to the ordinary user; false, with
// the reason in failure, where that fails.
bool GiveToNobody(const std::string& runDir, std::string& failure) {
  auto give = [&](const std::string& path) {
    if (lchown(path.c_str(), NobodyId, NobodyId) == 0) return true;
    failure = "cannot give " + path + " to the ordinary user: " + strerror(errno);
    return false;
  };
  if (!give(runDir)) return false;
  std::error_code error;
  for (auto it = fs::recursive_directory_iterator(runDir, error); it != fs::recursive_directory_iterator();
       it.increment(error)) {
    if (error || !give(it->path().string())) {
      if (error) failure = "cannot list " + runDir + ": " + error.message();
      return false;
    }
  }
  return true;
}

// Opens every folder for its owner, so that the whole root can be removed
// also by a user who is not root.
void MakeRemovable(const std::string& root) {
  std::error_code error;
  chmod(root.c_str(), 0700);
  for (auto it = fs::recursive_directory_iterator(root, error); it != fs::recursive_directory_iterator();
       it.increment(error)) {
    if (error) break;
    struct stat info;
    if (lstat(it->path().c_str(), &info) == 0 && S_ISDIR(info.st_mode)) chmod(it->path().c_str(), 0700);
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
      if (info.st_size > LargeFileBytes)
        result.LargeFiles[relative] = info.st_size;
      else
        result.Files[relative] = ReadRunFile(it->path(), info.st_mode & 07777);
      result.Modes[relative] = info.st_mode & 07777;
      result.Owners[relative] = {info.st_uid, info.st_gid};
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

// The "rchar" line of /proc/<pid>/io.
long long ReadCharsOf(pid_t pid) {
  std::istringstream io(ReadWholeFile("/proc/" + std::to_string(pid) + "/io"));
  std::string word;
  long long value;
  while (io >> word >> value)
    if (word == "rchar:") return value;
  return -1;
}

// Reaps the program once it has ended, reading its totals first.
bool PollChild(Session& s) {
  if (s.Reaped) return true;
  siginfo_t info = {};
  if (waitid(P_PID, id_t(s.Child), &info, WEXITED | WNOHANG | WNOWAIT) != 0 || info.si_pid != s.Child) return false;
  s.ReadChars = ReadCharsOf(s.Child);
  if (waitpid(s.Child, &s.Status, 0) == s.Child) s.Reaped = true;
  return s.Reaped;
}

// The system call the program sleeps in, and its first argument; false
// while it runs or is not inside a call.
bool BlockedCall(pid_t pid, long& number, long& firstArgument) {
  if (ProcessState(pid) != 'S') return false;
  std::istringstream call(ReadWholeFile("/proc/" + std::to_string(pid) + "/syscall"));
  std::string argument;
  if (!(call >> number >> argument)) return false;
  firstArgument = std::stol(argument, nullptr, 16);
  return true;
}

// Appends to text what fd has, waiting up to waitMs for the first byte.
void ReadAvailable(int fd, std::string& text, int waitMs) {
  struct pollfd ready = {fd, POLLIN, 0};
  int wait = waitMs;
  while (poll(&ready, 1, wait) > 0 && (ready.revents & POLLIN)) {
    char block[4096];
    ssize_t n = read(fd, block, sizeof block);
    if (n <= 0) return;
    text.append(block, size_t(n));
    wait = 0;
  }
}

// Reads what the terminal has for us, waiting up to waitMs for the first byte.
void ReadConsole(Session& s, int waitMs) {
  if (s.Master < 0) {
    if (waitMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(waitMs));
    return;
  }
  ReadAvailable(s.Master, s.Console, waitMs);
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

// Waits until the program sleeps in a read of runDir/path, or (path empty)
// in an open.
bool AwaitBlocked(Session& s, const std::string& path, std::string& failure) {
  const std::string target = s.RunDir + "/" + path;
  for (;;) {
    long number = -1, fd = -1;
    if (BlockedCall(s.Child, number, fd)) {
      if (path.empty() && (number == SYS_openat || number == SYS_open)) return true;
      if (!path.empty() && number == SYS_read) {
        char link[PATH_MAX];
        std::string fdPath = "/proc/" + std::to_string(s.Child) + "/fd/" + std::to_string(fd);
        ssize_t length = readlink(fdPath.c_str(), link, sizeof link - 1);
        if (length > 0 && std::string(link, size_t(length)) == target) return true;
      }
    }
    if (PastDeadline(s) || PollChild(s)) {
      failure = std::string(s.Reaped ? "the program ended" : "time ran out") + " before it slept in " +
                (path.empty() ? "an open" : "a read of " + path);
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

// The path a system call acts on: the one it names, or the file of the
// descriptor it is given.
std::string CallSubject(pid_t pid, const __ptrace_syscall_info& info) {
  auto text = [pid](unsigned long long address) {
    std::string bytes;
    int mem = open(("/proc/" + std::to_string(pid) + "/mem").c_str(), O_RDONLY | O_CLOEXEC);
    if (mem < 0) return bytes;
    char block[256];
    for (off_t at = off_t(address);;) {
      ssize_t n = pread(mem, block, sizeof block, at);
      if (n <= 0) break;
      const char* end = static_cast<const char*>(memchr(block, 0, size_t(n)));
      bytes.append(block, end != nullptr ? size_t(end - block) : size_t(n));
      if (end != nullptr || bytes.size() > PATH_MAX) break;
      at += n;
    }
    close(mem);
    return bytes;
  };
  auto descriptor = [pid](unsigned long long fd) {
    char link[PATH_MAX];
    std::string path = "/proc/" + std::to_string(pid) + "/fd/" + std::to_string(fd);
    ssize_t n = readlink(path.c_str(), link, sizeof link);
    return n > 0 ? std::string(link, size_t(n)) : std::string();
  };
  const auto& args = info.entry.args;
  switch (info.entry.nr) {
    case SYS_open:
    case SYS_rename:
    case SYS_unlink:
      return text(args[0]);
    case SYS_openat:
    case SYS_renameat:
    case SYS_renameat2:
    case SYS_unlinkat:
      return text(args[1]);
    default:
      return descriptor(args[0]);
  }
}

bool PlayTrap(Session& s, const Step& step, std::string& failure) {
  if (!AwaitReadingKeys(s, failure)) return false;
  if (ptrace(PTRACE_SEIZE, s.Child, nullptr, (void*)(PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL)) != 0) {
    failure = std::string(NoTracing) + ": " + strerror(errno);
    return false;
  }
  ptrace(PTRACE_INTERRUPT, s.Child, nullptr, nullptr);
  int status = 0;
  bool matched = false;
  bool typed = false;
  for (;;) {
    if (waitpid(s.Child, &status, __WALL) != s.Child) {
      failure = "the traced program was lost";
      return false;
    }
    if (WIFEXITED(status) || WIFSIGNALED(status)) {
      s.Status = status;
      s.Reaped = true;
      failure = "the program ended before the call";
      return false;
    }
    int resumeWith = 0;
    if (WSTOPSIG(status) == (SIGTRAP | 0x80)) {
      __ptrace_syscall_info info = {};
      ptrace(PTRACE_GET_SYSCALL_INFO, s.Child, (void*)sizeof info, &info);
      bool act = false;
      if (info.op == PTRACE_SYSCALL_INFO_ENTRY) {
        bool wanted = false;
        for (long call : step.Calls) wanted = wanted || (unsigned long long)call == info.entry.nr;
        if (wanted && CallSubject(s.Child, info).find(step.Subject) != std::string::npos) {
          matched = true;
          act = !step.AtExit;
        }
      } else if (info.op == PTRACE_SYSCALL_INFO_EXIT && matched) {
        act = true;
      }
      if (act) {
        if (step.Action) step.Action(s.RunDir);
        if (step.Signal != 0) kill(s.Child, step.Signal);
        ptrace(PTRACE_DETACH, s.Child, nullptr, nullptr);
        return true;
      }
    } else if ((status >> 16) != PTRACE_EVENT_STOP) {
      resumeWith = WSTOPSIG(status);  // a signal on its way to the program
    }
    if (!typed) {
      typed = true;
      if (!step.Text.empty() && write(s.Master, step.Text.data(), step.Text.size()) != ssize_t(step.Text.size())) {
        failure = "writing the keys failed";
        return false;
      }
    }
    if (PastDeadline(s)) {
      kill(s.Child, SIGKILL);
      failure = "time ran out before the call";
      return false;
    }
    ReadConsole(s, 0);
    ptrace(PTRACE_SYSCALL, s.Child, nullptr, (void*)(long)resumeWith);
  }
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
    case StepKind::AwaitRead:
      return AwaitBlocked(s, step.Text, failure);
    case StepKind::AwaitOpen:
      return AwaitBlocked(s, "", failure);
    case StepKind::Kill:
      kill(s.Child, step.Signal);
      return true;
    case StepKind::Act:
      step.Action(s.RunDir);
      return true;
    case StepKind::Trap:
      return PlayTrap(s, step, failure);
    case StepKind::AwaitStopped:
      while (ProcessState(s.Child) != 'T') {
        if (PastDeadline(s) || PollChild(s)) {
          failure = s.Reaped ? "the program ended before it was stopped" : "time ran out before it was stopped";
          return false;
        }
        ReadConsole(s, 2);
      }
      return true;
  }
  return false;
}

// The writer of one FIFO (see Feed).
struct Feeder {
  Feed Plan;
  std::string Path;  // full path
  pid_t Child = -1;
  std::atomic<bool> Stop{false};
  std::atomic<long long> Taken{0};
  std::thread Thread;
};

// Writes what remains of bytes; false when the program closed its end or
// the run ended.
bool FeedBytes(Feeder& f, int fd, const char* bytes, size_t count) {
  while (count > 0) {
    if (f.Stop) return false;
    struct pollfd ready = {fd, POLLOUT, 0};
    if (poll(&ready, 1, 20) <= 0) continue;
    ssize_t n = write(fd, bytes, count);
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
    if (n <= 0) return false;  // EPIPE: the program closed the FIFO
    f.Taken += n;
    bytes += n;
    count -= size_t(n);
  }
  return true;
}

// The FIFO is opened only while the program sleeps in an open: the
// existence test opens it too, without waiting, and closes it at once, and a
// writer that came in between would lose its bytes to it.
void RunFeeder(Feeder& f) {
  int fd = -1;
  while (!f.Stop) {
    long number = -1, first = -1;
    if (BlockedCall(f.Child, number, first) && (number == SYS_openat || number == SYS_open)) {
      fd = open(f.Path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
      if (fd >= 0 || errno != ENXIO) break;  // ENXIO: the program waits for another file
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  if (fd < 0) return;
  fcntl(fd, F_SETPIPE_SZ, 4096);
  // The bytes and the start of the filler go in one write, so that the
  // program's first read finds the filler behind the bytes.
  long long left = f.Plan.Filler;
  std::string head = f.Plan.Bytes;
  size_t start = size_t(std::min<long long>(left, (long long)FillerText().size()));
  head.append(FillerText(), 0, start);
  left -= (long long)start;
  bool open = FeedBytes(f, fd, head.data(), head.size());
  while (open && left > 0) {
    size_t part = size_t(std::min<long long>(left, (long long)FillerText().size()));
    open = FeedBytes(f, fd, FillerText().data(), part);
    left -= (long long)part;
  }
  while (open && f.Plan.Hold && !f.Stop) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  close(fd);
}

// The child: a new session, the standard streams, the limits, the program.
// Only async-signal-safe calls between fork and exec.
[[noreturn]] void StartChild(const RunPlan& plan, const char* program, const char* terminalName, const char* runDir,
                             const char* stdinPath, const char* stdoutPath, const char* stderrPath, char* const* argv,
                             int stdoutPipe) {
  setsid();
  if (terminalName != nullptr) {
    int terminal = open(terminalName, O_RDWR);
    if (terminal < 0 || ioctl(terminal, TIOCSCTTY, 0) != 0) _exit(126);
    if (terminal > 2) close(terminal);
  }
  int in = open(stdinPath, O_RDONLY);
  int out = stdoutPipe >= 0              ? dup(stdoutPipe)
             : plan.StdoutDevice.empty() ? open(stdoutPath, O_WRONLY | O_CREAT | O_TRUNC, 0644)
                                         : open(plan.StdoutDevice.c_str(), O_WRONLY);
  int err = open(stderrPath, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (in < 0 || out < 0 || err < 0) _exit(126);
  dup2(in, 0);
  dup2(out, 1);
  dup2(err, 2);
  for (int fd : {in, out, err})
    if (fd > 2) close(fd);
  if (plan.CloseStdin) close(0);
  if (plan.CloseStdout) close(1);

  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGTSTP, SIGTTOU, SIGTTIN}) signal(sig, SIG_DFL);
  for (int sig : plan.Ignored) signal(sig, SIG_IGN);
  if (plan.FileSizeLimit >= 0) {
    struct rlimit limit = {rlim_t(plan.FileSizeLimit), rlim_t(plan.FileSizeLimit)};
    setrlimit(RLIMIT_FSIZE, &limit);
    if (!plan.KeepFileSizeSignal) signal(SIGXFSZ, SIG_IGN);  // a write past the limit then fails with EFBIG
  }
  struct rlimit noCore = {0, 0};
  setrlimit(RLIMIT_CORE, &noCore);  // a run that a signal ends leaves no core file in its folder
  umask(022);
  if (plan.Unprivileged && geteuid() == 0) {
    if (setgroups(0, nullptr) != 0 || setgid(NobodyId) != 0 || setuid(NobodyId) != 0) _exit(126);
  }
  if (chdir(runDir) != 0) _exit(126);
  execv(program, argv);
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

RunEntry Fifo(const std::string& path, unsigned mode) { return RunEntry{EntryKind::Fifo, path, "", mode}; }

RunEntry LargeFile(const std::string& path, const std::string& bytes, long long filler) {
  return RunEntry{EntryKind::Regular, path, bytes, 0644, filler};
}

const std::string& FillerText() {
  static const std::string text = [] {
    std::string lines;
    while (lines.size() < 65536) lines += "trailing text 1.5 2.5 3.5 and more words\r\n";
    lines.resize(65536);
    return lines;
  }();
  return text;
}

Step Expect(const std::string& text) { return Step{StepKind::Expect, text, 0, 0}; }
Step Type(const std::string& keys) { return Step{StepKind::Type, keys, 0, 0}; }
Step SendSignal(int signal) { return Step{StepKind::Signal, "", signal, 0}; }
Step Pause(int milliseconds) { return Step{StepKind::Pause, "", 0, milliseconds}; }
Step AwaitRead(const std::string& path) { return Step{StepKind::AwaitRead, path, 0, 0}; }
Step AwaitOpen() { return Step{StepKind::AwaitOpen, "", 0, 0}; }
Step Kill(int signal) { return Step{StepKind::Kill, "", signal, 0}; }
Step Act(std::function<void(const std::string& runDir)> action) {
  return Step{StepKind::Act, "", 0, 0, std::move(action)};
}
Step AwaitStopped() { return Step{StepKind::AwaitStopped, "", 0, 0}; }
Step TrapCall(const std::string& keys, std::vector<long> calls, const std::string& subject, bool atExit, int signal,
              std::function<void(const std::string& runDir)> action) {
  return Step{StepKind::Trap, keys, signal, 0, std::move(action), std::move(calls), subject, atExit};
}

const char NoTracing[] = "the program could not be traced";

bool operator==(const TerminalModes& a, const TerminalModes& b) {
  return a.Input == b.Input && a.Output == b.Output && a.Control == b.Control && a.Local == b.Local;
}

const std::string& ProgramPath() {
  static const std::string path = [] {
    char resolved[PATH_MAX];
    return std::string(realpath(ProgramUnderTest(), resolved) != nullptr ? resolved : ProgramUnderTest());
  }();
  return path;
}

const char NoSmallFileSystem[] = "no small file system could be mounted";

bool BindFile(const std::string& source, const std::string& target, std::string& failure) {
  int error = EnterMountNamespace();
  if (error == 0 && mount(source.c_str(), target.c_str(), nullptr, MS_BIND, nullptr) != 0) error = errno;
  if (error != 0) failure = std::string("no file could be bind-mounted: ") + strerror(error);
  return error == 0;
}

namespace {

bool RunsAsRoot() { return geteuid() == 0; }

// Whether user 65534 can run the built program where it lies.
bool NobodyReachesProgram() {
  pid_t child = fork();
  if (child == 0) {
    if (setgroups(0, nullptr) != 0 || setgid(NobodyId) != 0 || setuid(NobodyId) != 0) _exit(1);
    _exit(access(ProgramUnderTest(), X_OK) == 0 ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string CopyFolder;  // the folder of the program's copy, removed at exit

void RemoveCopy() {
  std::error_code error;
  if (!CopyFolder.empty()) fs::remove_all(CopyFolder, error);
}

}  // namespace

const std::string& UnprivilegedProgramPath() {
  static const std::string path = [] {
    if (!RunsAsRoot() || NobodyReachesProgram()) return ProgramPath();
    CopyFolder = MakeRoot();
    chmod(CopyFolder.c_str(), 0755);
    std::string copy = CopyFolder + "/BimixD";
    fs::copy_file(ProgramUnderTest(), copy);
    chmod(copy.c_str(), 0755);
    atexit(RemoveCopy);
    return copy;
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
  // A feed whose reader has gone must fail its write, not end the tests.
  signal(SIGPIPE, SIG_IGN);
  RunResult result;
  result.WithTerminal = plan.WithTerminal;
  const std::string root = MakeRoot();
  const std::string runDir = root + "/run";
  const std::string stdinPath = plan.HasStdin ? root + "/stdin.bin" : "/dev/null";
  const std::string stdoutPath = root + "/stdout.bin";
  const std::string stderrPath = root + "/stderr.bin";
  std::string program = plan.Unprivileged ? UnprivilegedProgramPath() : std::string(ProgramUnderTest());
  fs::create_directories(runDir);
  const std::string smallFolder = plan.SmallFolder.empty() ? "" : runDir + "/" + plan.SmallFolder;
  if (!smallFolder.empty() && !MountSmallFileSystem(smallFolder, plan.SmallFolderBytes, plan.SmallFolderInodes, result.Failure)) {
    fs::remove_all(root);
    return result;
  }
  LayFiles(runDir, plan.Files);
  if (plan.HasStdin) WriteWholeFile(stdinPath, plan.Stdin);
  if (plan.Unprivileged && RunsAsRoot()) {
    if (!GiveToNobody(runDir, result.Failure)) {
      fs::remove_all(root);
      return result;
    }
    chmod(root.c_str(), 0711);
  }

  std::vector<std::string> words = RunnerWords();
  words.push_back(program);
  words.insert(words.end(), plan.Args.begin(), plan.Args.end());
  if (!RunnerWords().empty()) program = RunnerWords()[0];
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  Session s;
  s.Deadline = Clock::now() + std::chrono::milliseconds(plan.TimeoutMs * TimeScale());
  s.RunDir = fs::canonical(runDir).string();
  std::string terminalName;
  if (plan.WithTerminal) {
    if (!OpenTerminalPair(s, terminalName)) {
      result.Failure = "no pseudo-terminal could be opened";
      fs::remove_all(root);
      return result;
    }
    result.Before = ModesOf(s.Terminal);
  }

  int stdoutPipe[2] = {-1, -1};
  if (plan.StdoutPipe && pipe2(stdoutPipe, O_CLOEXEC) != 0) {
    perror("pipe2");
    abort();
  }
  fflush(nullptr);
  s.Child = fork();
  if (s.Child == 0)
    StartChild(plan, program.c_str(), plan.WithTerminal ? terminalName.c_str() : nullptr, runDir.c_str(),
               stdinPath.c_str(), stdoutPath.c_str(), stderrPath.c_str(), argv.data(), stdoutPipe[1]);
  std::string piped;
  std::thread pipeReader;
  if (plan.StdoutPipe) {
    close(stdoutPipe[1]);
    pipeReader = std::thread([&piped, fd = stdoutPipe[0]] {
      char block[4096];
      ssize_t n;
      while ((n = read(fd, block, sizeof block)) > 0 || (n < 0 && errno == EINTR))
        if (n > 0) piped.append(block, size_t(n));
      close(fd);
    });
  }

  std::vector<std::unique_ptr<Feeder>> feeders;
  for (const Feed& feed : plan.Feeds) {
    feeders.push_back(std::make_unique<Feeder>());
    Feeder& f = *feeders.back();
    f.Plan = feed;
    f.Path = runDir + "/" + feed.Path;
    f.Child = s.Child;
    f.Thread = std::thread(RunFeeder, std::ref(f));
  }

  for (size_t i = 0; i < plan.Steps.size() && result.Failure.empty(); ++i) {
    std::string failure;
    if (!PlayStep(s, plan.Steps[i], failure)) result.Failure = "step " + std::to_string(i + 1) + ": " + failure;
  }
  if (!result.Failure.empty() && !PollChild(s)) {
    result.TimedOut = true;
    kill(s.Child, SIGKILL);
  }
  AwaitEnd(s, result);
  for (std::unique_ptr<Feeder>& f : feeders) {
    f->Stop = true;
    f->Thread.join();
    result.Fed[f->Plan.Path] = f->Taken;
  }
  result.ReadChars = s.ReadChars;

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
  if (plan.StdoutPipe) pipeReader.join();
  result.Stdout = plan.StdoutPipe ? piped : plan.StdoutDevice.empty() ? ReadWholeFile(stdoutPath) : "";
  result.Stderr = WithoutRunnerReports(ReadWholeFile(stderrPath));
  result.ConsoleRaw = plan.WithTerminal ? s.Console : result.Stderr;
  result.Console = NormaliseLineEnds(result.ConsoleRaw);
  MakeRemovable(root);
  CollectFiles(runDir, result);
  if (!smallFolder.empty()) umount2(smallFolder.c_str(), MNT_DETACH);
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

// --- the interactive shell ----------------------------------------------------

namespace {

constexpr const char* ShellPath = "/bin/bash";

void ReadShellConsole(InteractiveShell& shell, int waitMs) { ReadAvailable(shell.Master, shell.Console, waitMs); }

}  // namespace

const char* ShellProgramName() { return "BimixD"; }

namespace {

std::string WrapperFolder;  // the folder of the runner's wrapper, removed at exit

void RemoveWrapper() {
  std::error_code error;
  if (!WrapperFolder.empty()) fs::remove_all(WrapperFolder, error);
}

// The folder whose BimixD the shell starts: the program's own, or, with a
// runner, one holding a script of that name that starts the program through
// the runner.
const std::string& ShellProgramFolder() {
  static const std::string folder = [] {
    if (RunnerWords().empty()) return fs::path(ProgramPath()).parent_path().string();
    WrapperFolder = MakeRoot();
    chmod(WrapperFolder.c_str(), 0755);
    std::string script = "#!/bin/sh\nexec";
    for (const std::string& word : RunnerWords()) script += " '" + word + "'";
    script += " '" + ProgramPath() + "' \"$@\"\n";
    const std::string wrapper = WrapperFolder + "/" + ShellProgramName();
    WriteWholeFile(wrapper, script);
    chmod(wrapper.c_str(), 0755);
    atexit(RemoveWrapper);
    return WrapperFolder;
  }();
  return folder;
}

}  // namespace

InteractiveShell::~InteractiveShell() {
  if (Shell > 0) {
    kill(Shell, SIGKILL);
    waitpid(Shell, nullptr, 0);
  }
  if (Master >= 0) {
    // Whatever the shell left running on the terminal goes with it.
    pid_t group = tcgetpgrp(Master);
    if (group > 0) kill(-group, SIGKILL);
    close(Master);
  }
  if (!Root.empty()) {
    MakeRemovable(Root);
    std::error_code error;
    fs::remove_all(Root, error);
  }
}

bool StartShell(InteractiveShell& shell, const std::vector<RunEntry>& files) {
  if (access(ShellPath, X_OK) != 0) {
    shell.Failure = std::string("no shell at ") + ShellPath;
    return false;
  }
  shell.Root = MakeRoot();
  shell.RunDir = shell.Root + "/run";
  fs::create_directories(shell.RunDir);
  LayFiles(shell.RunDir, files);
  Session s;
  std::string terminalName;
  if (!OpenTerminalPair(s, terminalName)) {
    shell.Failure = "no pseudo-terminal could be opened";
    return false;
  }
  close(s.Terminal);
  shell.Master = s.Master;
  const std::string path = ShellProgramFolder() + ":/usr/bin:/bin";
  fflush(nullptr);
  shell.Shell = fork();
  if (shell.Shell == 0) {
    setsid();
    int terminal = open(terminalName.c_str(), O_RDWR);
    if (terminal < 0 || ioctl(terminal, TIOCSCTTY, 0) != 0) _exit(126);
    for (int fd = 0; fd <= 2; ++fd) dup2(terminal, fd);
    if (terminal > 2) close(terminal);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    for (int sig = 1; sig < NSIG; ++sig)
      if (sig != SIGKILL && sig != SIGSTOP) signal(sig, SIG_DFL);
    struct rlimit noCore = {0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    umask(022);
    if (chdir(shell.RunDir.c_str()) != 0) _exit(126);
    const std::string pathVariable = "PATH=" + path;
    const std::string home = "HOME=" + shell.RunDir;
    char* const env[] = {const_cast<char*>(pathVariable.c_str()), const_cast<char*>(home.c_str()),
                         const_cast<char*>("TERM=dumb"), const_cast<char*>("PS1=$ "),
                         const_cast<char*>("INPUTRC=/dev/null"), nullptr};
    char* const argv[] = {const_cast<char*>(ShellPath), const_cast<char*>("--norc"),
                          const_cast<char*>("--noprofile"), const_cast<char*>("-i"), nullptr};
    execve(ShellPath, argv, env);
    _exit(127);
  }
  if (!ExpectInShell(shell, "$ ")) return false;
  TypeInShell(shell, "set -b -o posix\r");
  return ExpectInShell(shell, "$ ");
}

void TypeInShell(InteractiveShell& shell, const std::string& keys) {
  size_t done = 0;
  while (done < keys.size()) {
    ssize_t n = write(shell.Master, keys.data() + done, keys.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += size_t(n);
  }
}

bool ExpectInShell(InteractiveShell& shell, const std::string& text, int timeoutMs) {
  Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs * TimeScale());
  for (;;) {
    size_t at = shell.Console.find(text, shell.Cursor);
    if (at != std::string::npos) {
      shell.Cursor = at + text.size();
      return true;
    }
    if (Clock::now() >= deadline) {
      if (shell.Failure.empty()) shell.Failure = "time ran out before the shell's terminal showed \"" + text + "\"";
      return false;
    }
    ReadShellConsole(shell, 20);
  }
}

pid_t AwaitJobReading(InteractiveShell& shell, bool sleeping, int timeoutMs) {
  Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs * TimeScale());
  for (;;) {
    pid_t group = tcgetpgrp(shell.Master);
    if (group > 0 && group != shell.Shell && (ShellTerminalModes(shell).Local & (ISIG | ICANON)) == 0 &&
        (!sleeping || ProcessState(group) == 'S'))
      return group;
    if (Clock::now() >= deadline) {
      if (shell.Failure.empty()) shell.Failure = "time ran out before a job read the terminal in raw mode";
      return -1;
    }
    ReadShellConsole(shell, 2);
  }
}

TerminalModes ShellTerminalModes(const InteractiveShell& shell) { return ModesOf(shell.Master); }

std::string ShellFile(const InteractiveShell& shell, const std::string& path) {
  return ReadWholeFile(shell.RunDir + "/" + path);
}
