// The fatal-signal clean-ups (see fatal_signals.h).
#include "runtime/fatal_signals.h"

#include <csignal>

#include <array>

namespace {

constexpr int FatalSignals[] = {SIGTERM, SIGHUP, SIGQUIT};
// Fixed storage, since a signal handler must not allocate.
std::array<SignalCleanup, 4> Cleanups{};
volatile sig_atomic_t CleanupCount = 0;

void OnFatalSignal(int signal) {
  // Last registered runs first.
  for (int i = CleanupCount - 1; i >= 0; --i) Cleanups[size_t(i)]();
  struct sigaction sa = {};
  // The default action is restored and the signal unblocked, as it is blocked while its handler
  // runs; raise then ends the process with the true signal status for its parent.
  sa.sa_handler = SIG_DFL;
  sigemptyset(&sa.sa_mask);
  sigaction(signal, &sa, nullptr);
  sigset_t unblock;
  sigemptyset(&unblock);
  sigaddset(&unblock, signal);
  sigprocmask(SIG_UNBLOCK, &unblock, nullptr);
  raise(signal);
}

}  // namespace

void AddSignalCleanup(SignalCleanup cleanup) {
  if (size_t(CleanupCount) < Cleanups.size()) {
    // The slot is filled before the count grows, so a signal in between finds no empty entry. A
    // fifth clean-up is ignored.
    Cleanups[size_t(CleanupCount)] = cleanup;
    CleanupCount = CleanupCount + 1;
  }
}

void InstallFatalSignalHandlers() {
  struct sigaction sa = {};
  sa.sa_handler = OnFatalSignal;
  sigemptyset(&sa.sa_mask);
  // Each handler blocks all three signals, so one cannot interrupt another's clean-ups.
  for (int s : FatalSignals) sigaddset(&sa.sa_mask, s);
  sa.sa_flags = 0;
  for (int s : FatalSignals) sigaction(s, &sa, nullptr);
}
