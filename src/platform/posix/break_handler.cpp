// InstallBreakHandler on POSIX (see break_event.h): SIGINT's handler, the
// flag's OnBreakSignal, installed without SA_RESTART.
#include <csignal>

#include "platform/break_event.h"
#include "platform/posix/room.h"

void InstallBreakHandler() {
  struct sigaction sa = {};
  sa.sa_handler = OnBreakSignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = 0;
  sigaction(SIGINT, &sa, nullptr);
}
