// The break flag and its signal (see break_signal.h).
#include "runtime/break_signal.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "runtime/stop.h"

namespace {

volatile sig_atomic_t BreakFlag = 0;
BreakAction Action = nullptr;
BlockService Service = nullptr;
int WakeRead = -1;
volatile sig_atomic_t WakeWrite = -1;

void OnInterrupt(int) {
  int savedErrno = errno;
  BreakFlag = 1;
  if (WakeWrite >= 0) {
    ssize_t ignored = write(WakeWrite, "", 1);  // a full pipe wakes all the same
    (void)ignored;
  }
  errno = savedErrno;
}

}  // namespace

void InstallBreakSignal() {
  struct sigaction sa = {};
  sa.sa_handler = OnInterrupt;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = 0;
  sigaction(SIGINT, &sa, nullptr);
}

bool BreakPending() { return BreakFlag != 0; }

void SetBreakAction(BreakAction action) { Action = action; }

void ActOnBreak() {
  BreakFlag = 0;
  if (Action != nullptr) Action();
  Halt(255);
}

void SetBlockService(BlockService service) { Service = service; }

void ServiceBetweenBlocks() {
  if (Service != nullptr) Service();
  if (BreakFlag) ActOnBreak();
}

int BreakWakeFd() {
  if (WakeRead < 0) {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) return -1;
    WakeRead = ends[0];
    WakeWrite = ends[1];
  }
  return WakeRead;
}

void DrainBreakWake() {
  char bytes[64];
  while (WakeRead >= 0 && read(WakeRead, bytes, sizeof bytes) > 0) {
  }
}
