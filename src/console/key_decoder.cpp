// The key decoder (see key_decoder.h for the bytes).
#include "console/key_decoder.h"

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include "runtime/break_signal.h"
#include "runtime/stop.h"

namespace {

constexpr int MaxSequenceBytes = 16;

// Waits until the source has a byte (or its end) to give.  SIGINT, SIGTSTP
// and SIGCONT are held from the look at the break flag (and the source's own
// look) until the wait begins, and the wait lets them in, so a break that
// arrives just before a read is acted on at once instead of waiting for the
// next key, and a resume is shown before the next key.
void WaitForInput(KeySource& source) {
  sigset_t interrupt, previous;
  sigemptyset(&interrupt);
  sigaddset(&interrupt, SIGINT);
  sigaddset(&interrupt, SIGTSTP);
  sigaddset(&interrupt, SIGCONT);
  sigprocmask(SIG_BLOCK, &interrupt, &previous);
  const int fd = source.Fd;
  for (;;) {
    if (BreakPending()) {
      sigprocmask(SIG_SETMASK, &previous, nullptr);
      ActOnBreak();
    }
    if (source.BeforeWait != nullptr) source.BeforeWait();
    struct pollfd ready = {fd, POLLIN, 0};
    int n = ppoll(&ready, 1, nullptr, &previous);
    if (n > 0 || (n < 0 && errno != EINTR)) break;  // the read tells what came
  }
  sigprocmask(SIG_SETMASK, &previous, nullptr);
}

int ReadByte(KeySource& source) {
  if (source.Pushed >= 0) {
    int byte = source.Pushed;
    source.Pushed = -1;
    return byte;
  }
  for (;;) {
    WaitForInput(source);
    unsigned char byte;
    ssize_t n = read(source.Fd, &byte, 1);
    if (n == 1) return byte;
    if (n == 0) RunStop(ConsoleInputEnded);
    if (errno != EINTR) RunStop(errno);
    if (BreakPending()) ActOnBreak();
  }
}

// The next byte if one arrives within waitMs, else -1.
int ReadByteWithin(KeySource& source, int waitMs) {
  if (source.Pushed >= 0) return ReadByte(source);
  struct pollfd ready = {source.Fd, POLLIN, 0};
  int n;
  do {
    n = poll(&ready, 1, waitMs);
  } while (n < 0 && errno == EINTR && !BreakPending());
  if (n <= 0 || !(ready.revents & POLLIN)) return -1;
  unsigned char byte;
  ssize_t got;
  do {
    got = read(source.Fd, &byte, 1);
  } while (got < 0 && errno == EINTR && !BreakPending());
  return got == 1 ? byte : -1;
}

Key Character(int byte) { return Key{{uint8_t(byte), 0, 0, 0}, 1}; }

Key NoCharacter() { return Key{{0, 0, 0, 0}, 0}; }

// After ESC: a sequence of a key that types nothing, or a lone Esc.
Key DecodeEscape(KeySource& source) {
  int next = ReadByteWithin(source, EscapeWaitMs);
  if (next < 0) return Character(KeyEscape);
  if (next == '[') {
    for (int taken = 2; taken < MaxSequenceBytes; ++taken) {
      int byte = ReadByteWithin(source, EscapeWaitMs);
      if (byte < 0 || (byte >= 0x40 && byte <= 0x7E)) break;
      if (byte < 0x20 || byte > 0x3F) {  // not part of a sequence: keep it
        source.Pushed = byte;
        break;
      }
    }
  } else if (next == 'O') {
    ReadByteWithin(source, EscapeWaitMs);
  }
  return NoCharacter();
}

int ContinuationCount(int lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 1;
  if (lead >= 0xE0 && lead <= 0xEF) return 2;
  if (lead >= 0xF0 && lead <= 0xF4) return 3;
  return 0;
}

Key DecodeCharacter(KeySource& source, int lead) {
  Key key = Character(lead);
  for (int i = ContinuationCount(lead); i > 0; --i) {
    int byte = ReadByteWithin(source, EscapeWaitMs);
    if (byte < 0) break;
    if ((byte & 0xC0) != 0x80) {
      source.Pushed = byte;
      return Character(lead);
    }
    key.Bytes[key.Length++] = uint8_t(byte);
  }
  if (key.Length != ContinuationCount(lead) + 1) return Character(lead);
  return key;
}

}  // namespace

void StartKeySource(KeySource& source, int fd) {
  source.Fd = fd;
  source.Pushed = -1;
  source.AfterCR = false;
  source.BeforeWait = nullptr;
}

Key ReadKeyFrom(KeySource& source) {
  for (;;) {
    int byte = ReadByte(source);
    bool afterCR = source.AfterCR;
    source.AfterCR = byte == '\r';
    if (byte == '\n') {
      if (afterCR) continue;
      return Character(KeyEnter);
    }
    if (byte == 0x7F) return Character(KeyBackspace);
    if (byte == KeyEscape) return DecodeEscape(source);
    return DecodeCharacter(source, byte);
  }
}
