// The fatal-signal clean-ups (see room.h): the list and the signals; the
// handlers that run them are installed by fatal_signals.cpp, which only the
// programs' start-up reaches.
#include <array>
#include <csignal>

#include "platform/posix/room.h"

namespace {

// The signals whose default action ends the process, besides SIGINT, SIGFPE,
// SIGPIPE and SIGXFSZ; the real-time signals are added where they are installed.
constexpr int EndingSignals[] = {
    SIGTERM, SIGHUP,  SIGQUIT, SIGALRM,   SIGUSR1, SIGUSR2, SIGXCPU, SIGVTALRM, SIGPROF, SIGABRT,
    SIGBUS,  SIGILL,  SIGSEGV, SIGSYS,    SIGTRAP, SIGIO,
#ifdef SIGPWR
    SIGPWR,
#endif
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
};

std::array<SignalCleanup, 4> Cleanups{};
volatile sig_atomic_t CleanupCount = 0;

}  // namespace

void RunSignalCleanups() {
  for (int i = CleanupCount - 1; i >= 0; --i) Cleanups[size_t(i)]();
}

void AddSignalCleanup(SignalCleanup cleanup) {
  if (size_t(CleanupCount) < Cleanups.size()) {
    // The slot is filled before the count grows, so a signal arriving between the two never calls
    // an empty slot.
    Cleanups[size_t(CleanupCount)] = cleanup;
    CleanupCount = CleanupCount + 1;
  }
}

void AddEndingSignals(sigset_t& set) {
  for (int s : EndingSignals) sigaddset(&set, s);
  // SIGRTMIN is not a compile-time constant in glibc, hence this loop.
  for (int s = SIGRTMIN; s <= SIGRTMAX; ++s) sigaddset(&set, s);
}

void AddHeldDuringHandlers(sigset_t& set) {
  AddEndingSignals(set);
  sigaddset(&set, SIGTSTP);
  sigaddset(&set, SIGCONT);
}

void ForEachEndingSignal(void (*act)(int signal, void* context), void* context) {
  for (int s : EndingSignals) act(s, context);
  for (int s = SIGRTMIN; s <= SIGRTMAX; ++s) act(s, context);
}

void HoldEndingSignals(sigset_t& previous) {
  sigset_t hold;
  sigemptyset(&hold);
  AddHeldDuringHandlers(hold);
  sigprocmask(SIG_BLOCK, &hold, &previous);
}

// Restores the saved mask instead of unblocking, so pairs can nest.
void ReleaseEndingSignals(const sigset_t& previous) { sigprocmask(SIG_SETMASK, &previous, nullptr); }
