// The controlling terminal as the console device (see console_device.h).
//
// The terminal is opened as /dev/tty, so that redirecting standard input or
// output never reaches the dialogue.  It is in raw mode only while a read is
// in progress; the modes found when the read began come back after it and on
// every way out (exit steps, fatal signals, a stop with Ctrl-Z).  Output is
// written at once; a line end reaches the terminal as CR LF (written so
// while the terminal is raw, or left to the terminal's own LF to CR LF
// mapping otherwise).  A Ctrl-C typed during a read arrives as byte 3, which
// the layer above takes as the break; a SIGINT raises the break flag, which
// ends a wait for a key.
//
// Job control: a run in the background changes nothing on the terminal.  A
// read begins only in the terminal's foreground: a background job is stopped
// by SIGTTOU before it changes the modes (unless SIGTTOU is ignored or held,
// where the system lets the change through) and goes on once it is brought to
// the foreground.  A job stopped during a read gets the modes back while it
// is stopped, and raw mode again only when it is resumed in the foreground;
// resumed in the background, its read is stopped by SIGTTIN until it is
// brought to the foreground.  SIGTSTP, SIGCONT and the signals that end the
// process are held while the modes and the flag that records them change.
// What a background job writes goes out at once up to its last line end; the
// open line after it (a prompt, the overwrite question) is held back until
// the next output, or until the next read has the foreground, so that the
// dialogue never asks on the shell's line and shows its question once it can
// be answered.
//
// Without a terminal, the text goes to standard error as it is and the keys
// come from standard input.  Either way the bytes go through the key decoder.
#include "platform/console_device.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

#include "platform/break_event.h"
#include "platform/files.h"
#include "platform/key_decoder.h"
#include "platform/posix/room.h"

namespace {

int Fd = -1;
bool HaveTerminal = false;
int InputFd = STDIN_FILENO;
int OutputFd = STDERR_FILENO;
struct termios Found;  // the modes when the current read began (at first: at the opening)
struct termios Raw;
volatile sig_atomic_t ReadInProgress = 0;  // a read wants raw mode
volatile sig_atomic_t InRawMode = 0;       // the terminal carries Raw, set by this process
volatile sig_atomic_t Resumed = 0;
// The open line held back from a write in the background (see above).
char Held[512];
size_t HeldLength = 0;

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
  AddHeldDuringHandlers(sa.sa_mask);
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

// Claiming the foreground for the own process group is the system's test of
// a background job: it stops the job by SIGTTOU and, once the job is resumed,
// is tried again, and in the foreground it changes nothing.  0, or the
// number of a failure (an orphaned background job).
int AwaitForeground() {
  while (!InForeground()) {
    if (TerminalChangesLetThrough()) return 0;
    if (tcsetpgrp(Fd, getpgrp()) == 0) return 0;
    if (errno != EINTR) return errno;
  }
  return 0;
}

bool OpenTerminal() {
  int fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  if (!isatty(fd) || tcgetattr(fd, &Found) != 0) {
    close(fd);
    return false;
  }
  Fd = fd;
  // A process started with SIGTSTP ignored (by a shell without job control)
  // is never stopped by it.
  struct sigaction stop;
  if (sigaction(SIGTSTP, nullptr, &stop) != 0 || stop.sa_handler != SIG_IGN) InstallHandler(SIGTSTP, OnTerminalStop);
  InstallHandler(SIGCONT, OnContinue);
  return true;
}

// True when a line end must be written as CR LF: the terminal is raw now, or
// its own modes do not turn LF into CR LF.  Otherwise LF alone reaches the
// screen as CR LF.
bool NeedsCarriageReturn() {
  return HaveTerminal && (InRawMode || !(Found.c_oflag & OPOST) || !(Found.c_oflag & ONLCR));
}

int WriteAll(const char* bytes, size_t count) {
  while (count > 0) {
    ssize_t n = write(OutputFd, bytes, count);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return EIO;
    bytes += n;
    count -= size_t(n);
  }
  return 0;
}

// Waits until the input has a byte (or its end) to give; 0, or the outcome
// that ends the wait.  SIGINT, SIGTSTP and SIGCONT are held from the look at
// the break flag (and at a resume) until the wait begins, and the wait lets
// them in, so a break that arrives just before a read ends the wait at once
// instead of waiting for the next key, and a resume is shown before the next
// key.  A terminal's read waits in the foreground only.
int WaitForInput() {
  sigset_t interrupt, previous;
  sigemptyset(&interrupt);
  sigaddset(&interrupt, SIGINT);
  sigaddset(&interrupt, SIGTSTP);
  sigaddset(&interrupt, SIGCONT);
  sigprocmask(SIG_BLOCK, &interrupt, &previous);
  int outcome = 0;
  for (;;) {
    if (BreakRaised()) {
      outcome = FileInterrupted;
      break;
    }
    if (HaveTerminal) {
      outcome = AwaitForeground();
      if (outcome != 0) break;
      if (Resumed) {
        Resumed = 0;
        outcome = ConsoleResumed;
        break;
      }
    }
    struct pollfd ready = {InputFd, POLLIN, 0};
    int n = ppoll(&ready, 1, nullptr, &previous);
    if (n > 0 || (n < 0 && errno != EINTR)) break;  // the read tells what came
  }
  sigprocmask(SIG_SETMASK, &previous, nullptr);
  return outcome;
}

// The byte source of the key decoder (see key_decoder.h).
int ReadInputByte(int waitMs, int& outcome) {
  outcome = 0;
  if (waitMs >= 0) {
    struct pollfd ready = {InputFd, POLLIN, 0};
    int n;
    do {
      n = poll(&ready, 1, waitMs);
    } while (n < 0 && errno == EINTR && !BreakRaised());
    if (n <= 0 || !(ready.revents & POLLIN)) return -1;
    unsigned char byte;
    ssize_t got;
    do {
      got = read(InputFd, &byte, 1);
    } while (got < 0 && errno == EINTR && !BreakRaised());
    return got == 1 ? byte : -1;
  }
  for (;;) {
    outcome = WaitForInput();
    if (outcome != 0) return -1;
    unsigned char byte;
    ssize_t n = read(InputFd, &byte, 1);
    if (n == 1) return byte;
    if (n == 0) {
      outcome = ConsoleInputEnded;
      return -1;
    }
    if (errno != EINTR) {
      outcome = errno;
      return -1;
    }
    if (BreakRaised()) {
      outcome = FileInterrupted;
      return -1;
    }
  }
}

const ByteSource InputBytes = {ReadInputByte};
KeyDecoder Decoder;

// Writes text as it must reach the screen: each "\n" as the line end that the
// terminal's modes need.
int WriteShown(const char* text, size_t length) {
  if (!NeedsCarriageReturn()) return WriteAll(text, length);
  char chunk[512];
  size_t used = 0;
  for (size_t i = 0; i < length; ++i) {
    if (used + 2 > sizeof chunk) {
      if (int outcome = WriteAll(chunk, used)) return outcome;
      used = 0;
    }
    if (text[i] == '\n') chunk[used++] = '\r';
    chunk[used++] = text[i];
  }
  return WriteAll(chunk, used);
}

// Writes the held open line, if there is one.
int ReleaseHeld() {
  const size_t length = HeldLength;
  HeldLength = 0;
  return length > 0 ? WriteShown(Held, length) : 0;
}

}  // namespace

bool OpenConsoleDevice() {
  HaveTerminal = OpenTerminal();
  InputFd = HaveTerminal ? Fd : STDIN_FILENO;
  OutputFd = HaveTerminal ? Fd : STDERR_FILENO;
  StartKeyDecoder(Decoder, &InputBytes);
  AddSignalCleanup(RestoreConsole);
  return HaveTerminal;
}

int WriteToConsole(const char* text, size_t length) {
  size_t open = 0;  // the bytes after the last line end
  while (open < length && text[length - 1 - open] != '\n') ++open;
  const bool lineGoesOn = open == length;  // the text continues the held line
  const size_t held = (lineGoesOn ? HeldLength : 0) + open;
  if (HaveTerminal && open > 0 && held <= sizeof Held && !InForeground()) {
    if (!lineGoesOn) {
      if (int outcome = ReleaseHeld()) return outcome;
      if (int outcome = WriteShown(text, length - open)) return outcome;
    }
    memcpy(Held + HeldLength, text + length - open, open);
    HeldLength += open;
    return 0;
  }
  if (int outcome = ReleaseHeld()) return outcome;
  return WriteShown(text, length);
}

int BeginConsoleRead() {
  if (!HaveTerminal) return 0;
  const bool fromBackground = !InForeground();
  if (int outcome = AwaitForeground()) return outcome;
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
  // In the foreground now: the line that the read answers is shown, the one
  // held back or, when it went out before the process was sent to the
  // background, again by the caller.
  if (HeldLength > 0) return ReleaseHeld();
  return fromBackground ? ConsoleResumed : 0;
}

void EndConsoleRead() {
  if (!HaveTerminal) return;
  sigset_t previous;
  HoldEndingSignals(previous);
  if (InRawMode) SetModes(Found, true);
  InRawMode = 0;
  ReadInProgress = 0;
  ReleaseEndingSignals(previous);
}

int ReadConsoleKey(Key& key) { return DecodeKey(Decoder, key); }

void RestoreConsole() {
  if (Fd >= 0 && InRawMode) {
    SetModes(Found, true);
    InRawMode = 0;
  }
  ReadInProgress = 0;
}
