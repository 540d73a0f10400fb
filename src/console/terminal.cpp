// The controlling terminal (see terminal.h).
#include "console/terminal.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace {

int Fd = -1;
struct termios Original;
struct termios Raw;
volatile sig_atomic_t InRawMode = 0;

// Sets the modes; SIGTTOU is held meanwhile, or a process in the background
// would be stopped by its own restore.  Only async-signal-safe calls.
void SetModes(const struct termios& modes) {
  sigset_t hold, previous;
  sigemptyset(&hold);
  sigaddset(&hold, SIGTTOU);
  sigprocmask(SIG_BLOCK, &hold, &previous);
  while (tcsetattr(Fd, TCSANOW, &modes) != 0 && errno == EINTR) {
  }
  sigprocmask(SIG_SETMASK, &previous, nullptr);
}

void InstallHandler(int signal, void (*handler)(int)) {
  struct sigaction sa = {};
  sa.sa_handler = handler;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  sigaction(signal, &sa, nullptr);
}

// Ctrl-Z from outside a read, or SIGTSTP sent during one: the terminal gets
// its modes back while the process is stopped, and raw mode again after.
void OnTerminalStop(int) {
  int savedErrno = errno;
  bool wasRaw = InRawMode != 0;
  if (wasRaw) SetModes(Original);
  InstallHandler(SIGTSTP, SIG_DFL);
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &stop, nullptr);
  raise(SIGTSTP);
  InstallHandler(SIGTSTP, OnTerminalStop);
  if (wasRaw) SetModes(Raw);
  errno = savedErrno;
}

void OnContinue(int) {
  int savedErrno = errno;
  if (InRawMode) SetModes(Raw);
  errno = savedErrno;
}

}  // namespace

bool OpenTerminal() {
  int fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  if (!isatty(fd) || tcgetattr(fd, &Original) != 0) {
    close(fd);
    return false;
  }
  Fd = fd;
  Raw = Original;
  cfmakeraw(&Raw);
  Raw.c_cc[VMIN] = 1;
  Raw.c_cc[VTIME] = 0;
  InstallHandler(SIGTSTP, OnTerminalStop);
  InstallHandler(SIGCONT, OnContinue);
  return true;
}

int TerminalFd() { return Fd; }

void EnterRawMode() {
  InRawMode = 1;
  SetModes(Raw);
}

void LeaveRawMode() {
  SetModes(Original);
  InRawMode = 0;
}

bool TerminalNeedsCarriageReturn() {
  return InRawMode || !(Original.c_oflag & OPOST) || !(Original.c_oflag & ONLCR);
}

void RestoreTerminal() {
  if (Fd >= 0 && InRawMode) {
    SetModes(Original);
    InRawMode = 0;
  }
}
