// The process in the WebAssembly room (see process.h): the host calls the
// core once per run, and the end of the process is a jump back to the end of
// that call (enclosed_run.h).  BimixD's run holds plain data in static
// storage and nothing with a destructor on its frames, so nothing is left to
// undo on the frames the jump leaves (src/web/core_entry.cpp says how that is
// kept); the library's calls never come here.
#include "platform/process.h"

#include <csetjmp>
#include <cstring>

#include "platform/enclosed_run.h"
#include "platform/wasm/host_calls.h"

namespace {

std::jmp_buf RunEnd;
bool InRun = false;
int EndCode = 0;

}  // namespace

void StartProcessServices() {}

ProgramParameters ObtainProgramParameters(int argc, char** argv) { return ProgramParameters{argc - 1, argv}; }

size_t ObtainProgramPath(char* out, size_t capacity) {
  if (capacity == 0) return 0;
  out[0] = '\0';
  bimix_host_program_path(out, capacity);
  return strlen(out);
}

// The module has no image in memory: locations count from the start of its
// code, as the return addresses do.
uintptr_t ProgramImageStart() { return 0; }

void EndProcess(int exitCode) {
  EndCode = exitCode;
  if (InRun) std::longjmp(RunEnd, 1);
  __builtin_trap();
}

int RunEnclosed(void (*body)(void* context), void* context) {
  InRun = true;
  if (setjmp(RunEnd) != 0) {
    InRun = false;
    return EndCode;
  }
  body(context);
  InRun = false;
  return -1;
}

// The module runs on the host's one thread.
int ProcessorCount() { return 1; }
