// The break on POSIX (see break_event.h): SIGINT raises the flag and writes a
// byte to the wake pipe.  The handler is installed without SA_RESTART, so a
// blocking read or open returns with EINTR and the caller can look at the
// flag.  The installing is break_handler.cpp, apart from the flag, which the
// file operations read, so that the library has no handler to install.
#include "platform/break_event.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace {

volatile sig_atomic_t Raised = 0;
int WakeRead = -1;
volatile sig_atomic_t WakeWrite = -1;

}  // namespace

void OnBreakSignal(int) {
  int savedErrno = errno;
  Raised = 1;
  if (WakeWrite >= 0) {
    ssize_t ignored = write(WakeWrite, "", 1);  // a full pipe wakes all the same
    (void)ignored;
  }
  errno = savedErrno;
}

bool BreakRaised() { return Raised != 0; }

void ClearBreak() { Raised = 0; }

intptr_t BreakWakeHandle() {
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
