// The files on POSIX (see files.h): descriptors, errno as the error number.
#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/posix/room.h"
#include "platform/posix/system_calls.h"

namespace {

bool Closed[3] = {false, false, false};

int Fd(SystemFile file) { return int(file.Value); }

int WriteErrorNumber(int error) { return error == ENOSPC || error == EDQUOT ? DiskFull : error; }

// The open does not wait (a FIFO with no writer yet still counts as
// existing) and never makes a terminal named here the controlling one.
bool CanOpenForReading(const char* name) {
  int fd = Sys.Open(name, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0);
  if (fd < 0) return false;
  struct stat info;
  bool readable = Sys.Fstat(fd, &info) == 0 && !S_ISDIR(info.st_mode);
  Sys.Close(fd);
  return readable;
}

// A FIFO's opening waits for its other end: a signal meanwhile gives
// FileInterrupted, as an interrupted read does.
int OpenInput(const char* name, SystemFile& file) {
  int fd = Sys.Open(name, O_RDONLY | O_CLOEXEC, 0);
  if (fd >= 0) {
    file = SystemFile{fd};
    return 0;
  }
  return errno == EINTR ? FileInterrupted : errno;
}

// An open, read or write that a signal interrupted gives FileInterrupted,
// whatever the signal: its caller knows whether it asks to stop (the
// programs' break, the library's caller) and otherwise makes it again.
int Read(SystemFile file, void* buffer, size_t size, size_t& got) {
  got = 0;
  ssize_t n = Sys.Read(Fd(file), buffer, size);
  if (n >= 0) {
    got = size_t(n);
    return 0;
  }
  return errno == EINTR ? FileInterrupted : errno;
}

int Write(SystemFile file, const void* bytes, size_t size, size_t& put) {
  put = 0;
  ssize_t n = Sys.Write(Fd(file), bytes, size);
  if (n >= 0) {
    put = size_t(n);
    return 0;
  }
  return errno == EINTR ? FileInterrupted : WriteErrorNumber(errno);
}

// A close that a signal interrupted has closed the descriptor all the same.
int Close(SystemFile file) { return Sys.Close(Fd(file)) != 0 && errno != EINTR ? WriteErrorNumber(errno) : 0; }

}  // namespace

const FileOperations SystemFileOperations = {CanOpenForReading, OpenInput,         Read,         Write,        Close,
                                             CreateOutput,      BeginDirectOutput, CommitOutput, AbandonOutput};

const int ClosedStreamError = EBADF;

void SecureStandardStreams() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) == -1 && errno == EBADF) {
      Closed[fd] = true;
      // The lowest free number is taken: this one.
      open("/dev/null", O_RDWR);
    }
  }
}

SystemFile StandardFile(StandardStream stream) { return SystemFile{intptr_t(stream)}; }

bool StandardStreamClosed(StandardStream stream) { return Closed[int(stream)]; }
