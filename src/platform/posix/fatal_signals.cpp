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

void Handle(int signal, void* context) { sigaction(signal, static_cast<const struct sigaction*>(context), nullptr); }

}  // namespace

void InstallFatalSignalHandlers() {
  struct sigaction sa = {};
  sa.sa_handler = OnFatalSignal;
  sigemptyset(&sa.sa_mask);
  AddHeldDuringHandlers(sa.sa_mask);
  sa.sa_flags = 0;
  ForEachEndingSignal(Handle, &sa);
}
