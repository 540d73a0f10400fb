// FileExists (see file_exists.h).  The open does not wait (a FIFO with no
// writer yet still counts as existing) and never makes a terminal named here
// the controlling one.
#include "driver/file_exists.h"

#include <fcntl.h>
#include <sys/stat.h>

#include "runtime/system_calls.h"

bool FileExists(const char* name) {
  if (name[0] == '\0') return true;
  int fd = Sys.Open(name, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0);
  if (fd < 0) return false;
  struct stat info;
  bool readable = Sys.Fstat(fd, &info) == 0 && !S_ISDIR(info.st_mode);
  Sys.Close(fd);
  return readable;
}
