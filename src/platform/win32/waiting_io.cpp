// Reads and writes that may wait (see room.h).  The transfer runs on a helper
// thread of its own while the main thread waits for it and for the break
// together; a break that arrives meanwhile ends the wait at once and leaves
// the transfer going.  So Ctrl-C ends a run that waits for a pipe whatever
// the implementation of CancelSynchronousIo does with the handle.  As on
// POSIX, where a signal interrupts only the call it arrives in, a break that
// was raised before the call does not end its wait; and the call after an
// interrupted one (its caller repeats the same request) gives the result of
// the transfer still going.
#include <windows.h>

#include "platform/break_event.h"
#include "platform/files.h"
#include "platform/win32/room.h"

namespace {

struct Transfer {
  HANDLE File;
  void* Bytes;
  DWORD Size;
  bool Writing;
  BOOL Done;
  DWORD Moved;
  DWORD Error;
};

Transfer Pending;
HANDLE Ready = nullptr;     // a transfer is in Pending
HANDLE Finished = nullptr;  // the helper has done it
HANDLE Helper = nullptr;
bool InFlight = false;      // a transfer whose wait a break ended

DWORD WINAPI RunTransfers(void*) {
  for (;;) {
    WaitForSingleObject(Ready, INFINITE);
    DWORD moved = 0;
    Pending.Done = Pending.Writing ? WriteFile(Pending.File, Pending.Bytes, Pending.Size, &moved, nullptr)
                                   : ReadFile(Pending.File, Pending.Bytes, Pending.Size, &moved, nullptr);
    Pending.Moved = moved;
    Pending.Error = Pending.Done ? 0 : GetLastError();
    SetEvent(Finished);
  }
}

bool StartHelper() {
  if (Helper != nullptr) return true;
  Ready = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  Finished = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  if (Ready == nullptr || Finished == nullptr) return false;
  Helper = CreateThread(nullptr, 64 * 1024, RunTransfers, nullptr, STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
  return Helper != nullptr;
}

}  // namespace

bool MayWait(HANDLE file) {
  DWORD type = GetFileType(file);
  return type == FILE_TYPE_PIPE || type == FILE_TYPE_CHAR;
}

int TransferWaking(HANDLE file, void* bytes, DWORD size, bool writing, DWORD& moved, DWORD& error) {
  moved = 0;
  error = 0;
  HANDLE wake = BreakWakeEvent();
  if (wake == nullptr || !StartHelper()) {
    // Without the break's event there is nothing to wait for besides.
    BOOL done = writing ? WriteFile(file, bytes, size, &moved, nullptr) : ReadFile(file, bytes, size, &moved, nullptr);
    if (!done) error = GetLastError();
    return 0;
  }
  if (!InFlight) {
    Pending = Transfer{file, bytes, size, writing, FALSE, 0, 0};
    SetEvent(Ready);
  }
  InFlight = false;
  HANDLE waits[2] = {Finished, wake};
  DWORD woke = WaitForMultipleObjects(BreakRaised() ? 1 : 2, waits, FALSE, INFINITE);
  if (woke != WAIT_OBJECT_0) {
    InFlight = true;
    return FileInterrupted;
  }
  moved = Pending.Moved;
  error = Pending.Error;
  return 0;
}
