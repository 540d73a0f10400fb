// The process on Windows (see process.h).
#include "platform/process.h"

#include <windows.h>
// After windows.h, which it builds on.
#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include "platform/win32/room.h"
#include "platform/win32/wide_text.h"

// The first byte of the program's image, set by the linker.
extern "C" IMAGE_DOS_HEADER __ImageBase;

namespace {

// The longest command line the system gives is 32767 units; each takes at
// most three bytes of UTF-8.
constexpr size_t ParameterBytes = 3 * 32768 + 16384;
constexpr size_t MaxParameters = 16384;
char ParameterText[ParameterBytes];
char* ParameterValues[MaxParameters + 1];

}  // namespace

void StartProcessServices() {
  // A failing drive (no medium, not ready) is a failed operation with its
  // error code, never a box on the screen that waits for a user.
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  SecureStandardHandles();
  // The program reads and writes through the system's own calls, byte for
  // byte; the C run-time's streams are put in binary mode all the same, so
  // nothing of it ever turns LF into CR LF or stops at Ctrl-Z.
  _setmode(0, _O_BINARY);
  _setmode(1, _O_BINARY);
  _setmode(2, _O_BINARY);
  InstallControlHandler();
}

ProgramParameters ObtainProgramParameters(int argc, char** argv) {
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (wide == nullptr) return ProgramParameters{argc - 1, argv};
  size_t used = 0;
  int kept = 0;
  for (int i = 0; i < count && size_t(i) < MaxParameters; ++i) {
    size_t room = ParameterBytes - used;
    if (room < 2) break;
    ParameterValues[i] = ParameterText + used;
    used += NarrowText(wide[i], wcslen(wide[i]), ParameterText + used, room) + 1;
    kept = i + 1;
  }
  ParameterValues[kept] = nullptr;
  LocalFree(wide);
  return ProgramParameters{kept - 1, ParameterValues};
}

size_t ObtainProgramPath(char* out, size_t capacity) {
  if (capacity == 0) return 0;
  // Without the memory for the system's name in UTF-16, no name.
  const WideNameBuffer wide;
  DWORD n = wide.Units() == nullptr ? 0 : GetModuleFileNameW(nullptr, wide.Units(), DWORD(WideNameCapacity));
  if (n >= WideNameCapacity) n = 0;
  return NarrowText(wide.Units(), n, out, capacity);
}

uintptr_t ProgramImageStart() { return reinterpret_cast<uintptr_t>(&__ImageBase); }

// At once, as _exit does on POSIX: everything of the run has been handed to
// the system already, and a helper thread that waits for a pipe (after a
// break) must not hold the end up, as it can with ExitProcess.
void EndProcess(int exitCode) {
  RemoveUnfinishedOutput();
  TerminateProcess(GetCurrentProcess(), UINT(exitCode));
  ExitProcess(UINT(exitCode));
}

int ProcessorCount() {
  const DWORD count = GetActiveProcessorCount(ALL_PROCESSOR_GROUPS);
  return count > 0 ? int(count) : 1;
}
