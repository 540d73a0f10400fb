// The fatal-signal clean-ups (see room.h).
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

void OnFatalSignal(int signal) {
  for (int i = CleanupCount - 1; i >= 0; --i) Cleanups[size_t(i)]();
  struct sigaction sa = {};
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
    Cleanups[size_t(CleanupCount)] = cleanup;
    CleanupCount = CleanupCount + 1;
  }
}

void AddEndingSignals(sigset_t& set) {
  for (int s : EndingSignals) sigaddset(&set, s);
  for (int s = SIGRTMIN; s <= SIGRTMAX; ++s) sigaddset(&set, s);
}

void AddHeldDuringHandlers(sigset_t& set) {
  AddEndingSignals(set);
  sigaddset(&set, SIGTSTP);
  sigaddset(&set, SIGCONT);
}

namespace {

// A signal that the process was started with ignored (nohup's SIGHUP, a
// shell's trap '' of it) stays ignored: the caller asked for that.  The
// handler goes in with the signal held, and where the earlier disposition
// was to ignore it, that is put back before the signal is let through (which
// discards one that came meanwhile): one call for each signal that is not
// ignored, as a plain install.
void CatchUnlessIgnored(int signal, const struct sigaction& handler) {
  struct sigaction found;
  if (sigaction(signal, &handler, &found) == 0 && found.sa_handler == SIG_IGN) sigaction(signal, &found, nullptr);
}

}  // namespace

void InstallFatalSignalHandlers() {
  struct sigaction sa = {};
  sa.sa_handler = OnFatalSignal;
  sigemptyset(&sa.sa_mask);
  AddHeldDuringHandlers(sa.sa_mask);
  sa.sa_flags = 0;
  sigset_t held, previous;
  sigemptyset(&held);
  AddEndingSignals(held);
  sigprocmask(SIG_BLOCK, &held, &previous);
  for (int s : EndingSignals) CatchUnlessIgnored(s, sa);
  for (int s = SIGRTMIN; s <= SIGRTMAX; ++s) CatchUnlessIgnored(s, sa);
  sigprocmask(SIG_SETMASK, &previous, nullptr);
}

void HoldEndingSignals(sigset_t& previous) {
  sigset_t hold;
  sigemptyset(&hold);
  AddHeldDuringHandlers(hold);
  sigprocmask(SIG_BLOCK, &hold, &previous);
}

void ReleaseEndingSignals(const sigset_t& previous) { sigprocmask(SIG_SETMASK, &previous, nullptr); }
