// The break flag and its signal (see break_signal.h).
#include "runtime/break_signal.h"

#include "runtime/stop.h"

namespace {

volatile sig_atomic_t BreakFlag = 0;
BreakAction Action = nullptr;

void OnInterrupt(int) { BreakFlag = 1; }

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
