// The process on POSIX (see process.h).
#include "platform/process.h"

#include <climits>
#include <csignal>
#include <sched.h>
#include <unistd.h>

#include "platform/posix/room.h"

// The first byte of the program's own image, set by the linker.  Weak, so
// that the core also links into a shared library (which has no such symbol
// and never reports a stop's location).
extern "C" const char __executable_start[] __attribute__((weak));

void StartProcessServices() {
  SecureStandardStreams();
  // A closed pipe and a file-size limit are failed writes with their own stop
  // (EPIPE, EFBIG), which removes an unfinished temporary file.
  signal(SIGPIPE, SIG_IGN);
  signal(SIGXFSZ, SIG_IGN);
  InstallFatalSignalHandlers();
}

ProgramParameters ObtainProgramParameters(int argc, char** argv) { return ProgramParameters{argc - 1, argv}; }

size_t ObtainProgramPath(char* out, size_t capacity) {
  if (capacity == 0) return 0;
  const ssize_t length = readlink("/proc/self/exe", out, capacity - 1);
  const size_t kept = length > 0 ? size_t(length) : 0;
  out[kept] = '\0';
  return kept;
}

uintptr_t ProgramImageStart() { return reinterpret_cast<uintptr_t>(__executable_start); }

void EndProcess(int exitCode) {
  RemoveUnfinishedOutput();
  _exit(exitCode);
}

int ProcessorCount() {
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) return CPU_COUNT(&set);
  const long online = sysconf(_SC_NPROCESSORS_ONLN);
  return online > 0 ? int(online) : 1;
}
