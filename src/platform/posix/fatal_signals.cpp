// InstallFatalSignalHandlers (see room.h): the handler of every ending
// signal runs the clean-ups, newest first, and ends the process by the same
// signal with its default action.
#include <csignal>

#include "platform/posix/room.h"

namespace {

void OnFatalSignal(int signal) {
  RunSignalCleanups();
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

// A signal that the process was started with ignored (nohup's SIGHUP, a
// shell's trap '' of it) stays ignored: the caller asked for that.  The
// handler goes in with the signal held, and where the earlier disposition
// was to ignore it, that is put back before the signal is let through (which
// discards one that came meanwhile): one call for each signal that is not
// ignored, as a plain install.
void CatchUnlessIgnored(int signal, void* context) {
  struct sigaction found;
  if (sigaction(signal, static_cast<const struct sigaction*>(context), &found) == 0 && found.sa_handler == SIG_IGN)
    sigaction(signal, &found, nullptr);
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
  ForEachEndingSignal(CatchUnlessIgnored, &sa);
  sigprocmask(SIG_SETMASK, &previous, nullptr);
}
