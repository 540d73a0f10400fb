// The real system calls behind the seam (see system_calls.h).
#include "runtime/system_calls.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "runtime/break_signal.h"

namespace {
// open is variadic, so this wrapper with fixed parameters supplies the pointer for the table.
int OpenFile(const char* path, int flags, mode_t mode) { return open(path, flags, mode); }
}  // namespace

const SystemCalls RealSystemCalls = {OpenFile, read, write, close, fstat, fchmod, rename, unlink, fchown, ftruncate};

SystemCalls Sys = RealSystemCalls;

int OpenActingOnBreak(const char* path, int flags, mode_t mode) {
  for (;;) {
    int fd = Sys.Open(path, flags, mode);
    // Only EINTR goes round again, after any pending break is acted on; other failures return at
    // once with errno still set.
    if (fd >= 0 || errno != EINTR) return fd;
    if (BreakPending()) ActOnBreak();
  }
}
