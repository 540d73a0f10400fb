// The standard streams at start-up (see standard_streams.h).
#include "runtime/standard_streams.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace {
bool Closed[3] = {false, false, false};
}

void SecureStandardStreams() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) == -1 && errno == EBADF) {
      Closed[fd] = true;
      // The lowest free number is taken: this one.
      open("/dev/null", O_RDWR);
    }
  }
}

bool StandardStreamClosed(int fd) { return fd >= 0 && fd <= 2 && Closed[fd]; }
