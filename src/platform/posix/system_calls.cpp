// The real system calls behind the seam (see system_calls.h).
#include "platform/posix/system_calls.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

namespace {
int OpenFile(const char* path, int flags, mode_t mode) { return open(path, flags, mode); }
}  // namespace

const SystemCalls RealSystemCalls = {OpenFile, read, write, close, fstat, fchmod, rename, unlink, fchown, ftruncate};

SystemCalls Sys = RealSystemCalls;
