// The console's control events (see break_event.h and room.h).  The system
// runs the handler on a thread of its own.  Ctrl-C and Ctrl-Break are the
// break: the handler raises the flag, signals the event that a wait for a
// key also waits on, and cancels a read or an open that the main thread is
// blocked in (a pipe, a FIFO-like device), so the run acts on the break at
// once.  The close of the console window, log-off and shutdown run the
// clean-ups and then let the system end the process.
#include "platform/break_event.h"
#include "platform/win32/room.h"

namespace {

volatile LONG Raised = 0;
HANDLE Wake = nullptr;
HANDLE MainThread = nullptr;
bool Installed = false;

EndCleanup Cleanups[4];
volatile LONG CleanupCount = 0;

BOOL WINAPI OnControl(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
      InterlockedExchange(&Raised, 1);
      if (Wake != nullptr) SetEvent(Wake);
      if (MainThread != nullptr) CancelSynchronousIo(MainThread);
      return TRUE;
    default:  // close, log-off, shutdown
      RunEndCleanups();
      return FALSE;
  }
}

}  // namespace

void RunEndCleanups() {
  for (LONG i = CleanupCount - 1; i >= 0; --i) Cleanups[i]();
}

void AddEndCleanup(EndCleanup cleanup) {
  if (CleanupCount < LONG(sizeof Cleanups / sizeof Cleanups[0])) {
    Cleanups[CleanupCount] = cleanup;
    InterlockedIncrement(&CleanupCount);
  }
}

void InstallControlHandler() {
  if (Installed) return;
  Installed = true;
  Wake = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &MainThread, 0, FALSE,
                  DUPLICATE_SAME_ACCESS);
  // A process started with Ctrl-C ignored (a new process group) gets it back:
  // it is the break.
  SetConsoleCtrlHandler(nullptr, FALSE);
  SetConsoleCtrlHandler(OnControl, TRUE);
}

HANDLE BreakWakeEvent() { return Wake; }

void InstallBreakHandler() { InstallControlHandler(); }

bool BreakRaised() { return Raised != 0; }

void ClearBreak() {
  InterlockedExchange(&Raised, 0);
  if (Wake != nullptr) ResetEvent(Wake);
}

intptr_t BreakWakeHandle() {
  InstallControlHandler();
  return reinterpret_cast<intptr_t>(Wake);
}

void DrainBreakWake() {}
