// InstallBreakHandler on POSIX (see break_event.h): SIGINT's handler, the
// flag's OnBreakSignal, installed without SA_RESTART.
#include <csignal>

#include "platform/break_event.h"
#include "platform/posix/room.h"

// A process started with SIGINT ignored (a background job of a shell
// without job control, trap '' INT) keeps it ignored: no break then comes
// by the signal.  The handler goes in with SIGINT held, and the ignoring is
// put back before it is let through.
void InstallBreakHandler() {
  struct sigaction sa = {};
  sa.sa_handler = OnBreakSignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = 0;
  sigset_t held, previous;
  sigemptyset(&held);
  sigaddset(&held, SIGINT);
  sigprocmask(SIG_BLOCK, &held, &previous);
  struct sigaction found;
  if (sigaction(SIGINT, &sa, &found) == 0 && found.sa_handler == SIG_IGN) sigaction(SIGINT, &found, nullptr);
  sigprocmask(SIG_SETMASK, &previous, nullptr);
}
