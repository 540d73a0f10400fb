// The controlling terminal (see terminal.h).
#include "console/terminal.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "runtime/fatal_signals.h"
#include "runtime/stop.h"

namespace {

int Fd = -1;
struct termios Found;  // the modes when the current read began (at first: at the opening)
struct termios Raw;
volatile sig_atomic_t ReadInProgress = 0;  // a read wants raw mode
volatile sig_atomic_t InRawMode = 0;       // the terminal carries Raw, set by this process
volatile sig_atomic_t Resumed = 0;

// Sets the modes.  Only async-signal-safe calls.  With holdTtou, SIGTTOU is
// held meanwhile, so that putting back what this process changed succeeds
// also from the background; a change of its own is never made so.
void SetModes(const struct termios& modes, bool holdTtou) {
  sigset_t hold, previous;
  sigemptyset(&hold);
  if (holdTtou) sigaddset(&hold, SIGTTOU);
  sigprocmask(SIG_BLOCK, &hold, &previous);
  while (tcsetattr(Fd, TCSANOW, &modes) != 0 && errno == EINTR) {
  }
  sigprocmask(SIG_SETMASK, &previous, nullptr);
}

bool InForeground() { return tcgetpgrp(Fd) == getpgrp(); }

bool SameModes(const struct termios& a, const struct termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
         a.c_cc[VMIN] == b.c_cc[VMIN] && a.c_cc[VTIME] == b.c_cc[VTIME];
}

// Raw mode again after a resume, when the read goes on in the foreground.
void ReapplyRawInForeground() {
  if (!ReadInProgress || !InForeground()) return;
  struct termios now;
  if (tcgetattr(Fd, &now) == 0 && InRawMode && SameModes(now, Raw)) return;
  SetModes(Raw, false);
  InRawMode = 1;
  Resumed = 1;
}

void InstallHandler(int signal, void (*handler)(int)) {
  struct sigaction sa = {};
  sa.sa_handler = handler;
  sigemptyset(&sa.sa_mask);
  AddEndingSignals(sa.sa_mask);
  sigaddset(&sa.sa_mask, SIGTSTP);
  sigaddset(&sa.sa_mask, SIGCONT);
  sa.sa_flags = SA_RESTART;
  sigaction(signal, &sa, nullptr);
}

// Ctrl-Z from outside a read, or SIGTSTP sent during one: the terminal gets
// its modes back while the process is stopped.
void OnTerminalStop(int) {
  int savedErrno = errno;
  if (InRawMode) {
    SetModes(Found, true);
    InRawMode = 0;
  }
  signal(SIGTSTP, SIG_DFL);
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &stop, nullptr);
  raise(SIGTSTP);
  sigprocmask(SIG_BLOCK, &stop, nullptr);
  InstallHandler(SIGTSTP, OnTerminalStop);
  ReapplyRawInForeground();
  errno = savedErrno;
}

void OnContinue(int) {
  int savedErrno = errno;
  ReapplyRawInForeground();
  errno = savedErrno;
}

// SIGTTOU ignored or held: the system lets a background job change the modes.
bool TerminalChangesLetThrough() {
  struct sigaction current;
  sigaction(SIGTTOU, nullptr, &current);
  if (current.sa_handler == SIG_IGN) return true;
  sigset_t mask;
  sigprocmask(SIG_SETMASK, nullptr, &mask);
  return sigismember(&mask, SIGTTOU) == 1;
}

}  // namespace

// Claiming the foreground for the own process group is the system's test of
// a background job: it stops the job by SIGTTOU and, once the job is resumed,
// is tried again, and in the foreground it changes nothing.
void AwaitForeground() {
  while (!InForeground()) {
    if (TerminalChangesLetThrough()) return;
    if (tcsetpgrp(Fd, getpgrp()) == 0) return;
    if (errno != EINTR) RunStop(errno);
  }
}

bool OpenTerminal() {
  int fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  if (!isatty(fd) || tcgetattr(fd, &Found) != 0) {
    close(fd);
    return false;
  }
  Fd = fd;
  InstallHandler(SIGTSTP, OnTerminalStop);
  InstallHandler(SIGCONT, OnContinue);
  return true;
}

int TerminalFd() { return Fd; }

void EnterRawMode() {
  AwaitForeground();
  sigset_t previous;
  HoldEndingSignals(previous);
  struct termios now;
  if (tcgetattr(Fd, &now) == 0) Found = now;
  Raw = Found;
  cfmakeraw(&Raw);
  Raw.c_cc[VMIN] = 1;
  Raw.c_cc[VTIME] = 0;
  ReadInProgress = 1;
  SetModes(Raw, false);
  InRawMode = 1;
  Resumed = 0;
  ReleaseEndingSignals(previous);
}

void LeaveRawMode() {
  sigset_t previous;
  HoldEndingSignals(previous);
  if (InRawMode) SetModes(Found, true);
  InRawMode = 0;
  ReadInProgress = 0;
  ReleaseEndingSignals(previous);
}

bool TerminalNeedsCarriageReturn() {
  return InRawMode || !(Found.c_oflag & OPOST) || !(Found.c_oflag & ONLCR);
}

bool TakeResumedDuringRead() {
  if (!Resumed) return false;
  Resumed = 0;
  return true;
}

void RestoreTerminal() {
  if (Fd >= 0 && InRawMode) {
    SetModes(Found, true);
    InRawMode = 0;
  }
  ReadInProgress = 0;
}
