// ProgramPath (see program_path.h).
#include "runtime/program_path.h"

#include <climits>
#include <unistd.h>

const char* ProgramPath() {
  static char path[PATH_MAX + 1];
  static bool known = false;
  if (!known) {
    // readlink adds no terminating zero, hence the spare byte in path; a failure, -1, leaves the
    // empty text, which is kept for later calls.
    ssize_t length = readlink("/proc/self/exe", path, PATH_MAX);
    path[length > 0 ? length : 0] = '\0';
    known = true;
  }
  return path;
}
