// The Windows console as the console device (see console_device.h).
//
// The console is opened as CONIN$ and CONOUT$, whatever the standard handles
// are.  Text is written with WriteConsoleW, converted from UTF-8, each "\n"
// as CR LF.  During a read the input mode is 0: keys one by one, no echo, no
// line editing, and Ctrl-C as the character 3 rather than a control event;
// the mode found when the read began comes back after it, at every exit and
// on the console's close, log-off and shutdown.  Keys come from
// ReadConsoleInputW, each key-down event made a key as console_keys.h says
// (its character; Enter as 13 whatever character comes with it).  The wait for
// a key also waits on the break, so Ctrl-Break, and a Ctrl-C delivered as an
// event, end it at once.
//
// Without a console (CONIN$ does not open: a detached process, a service),
// the text goes to standard error with CR LF line ends, and the keys come
// from the bytes of standard input through the key decoder.
#include "platform/console_device.h"

#include <windows.h>

#include "platform/break_event.h"
#include "platform/files.h"
#include "platform/key_decoder.h"
#include "platform/win32/console_keys.h"
#include "platform/win32/error_numbers.h"
#include "platform/win32/room.h"
#include "platform/win32/wide_text.h"

namespace {

HANDLE In = INVALID_HANDLE_VALUE;
HANDLE Out = INVALID_HANDLE_VALUE;
bool HaveConsole = false;
DWORD FoundMode = 0;
volatile LONG InReadMode = 0;

// A key that the console reported with a repeat count, still to be given.
Key Repeated;
unsigned RepeatsLeft = 0;

// Bytes of a character cut at the end of the last write.
char Carry[4];
size_t CarryLength = 0;

int WriteWide(const wchar_t* text, size_t units) {
  while (units > 0) {
    DWORD n = 0;
    DWORD chunk = units > 8192 ? 8192 : DWORD(units);
    if (!WriteConsoleW(Out, text, chunk, &n, nullptr)) return ReportNumber(GetLastError());
    if (n == 0) return ReportNumber(ERROR_WRITE_FAULT);
    text += n;
    units -= n;
  }
  return 0;
}

int WriteBytes(HANDLE h, const char* bytes, size_t count) {
  while (count > 0) {
    DWORD n = 0;
    if (!WriteFile(h, bytes, DWORD(count), &n, nullptr)) return ReportNumber(GetLastError());
    if (n == 0) return ReportNumber(ERROR_WRITE_FAULT);
    bytes += n;
    count -= n;
  }
  return 0;
}

// One piece of text with "\n" as CR LF, to the console or standard error.
int WritePiece(const char* text, size_t length) {
  if (!HaveConsole) return WriteBytes(StandardHandle(2), text, length);
  wchar_t wide[4096 + 8];
  char joined[2048 + 8];
  while (length > 0 || CarryLength > 0) {
    size_t take = length > 2048 - CarryLength ? 2048 - CarryLength : length;
    memcpy(joined, Carry, CarryLength);
    memcpy(joined + CarryLength, text, take);
    size_t total = CarryLength + take;
    size_t units = 0, used = 0;
    // A character cut at the end of a block waits for the rest of its bytes.
    WidenText(joined, total, wide, sizeof wide / sizeof wide[0], &units, &used, true);
    CarryLength = total - used;
    memcpy(Carry, joined + used, CarryLength);
    if (int outcome = WriteWide(wide, units)) return outcome;
    text += take;
    length -= take;
    if (length == 0) break;
  }
  return 0;
}

// Standard input's bytes for the key decoder, when there is no console.
int ReadStandardByte(int waitMs, int& outcome) {
  outcome = 0;
  HANDLE h = StandardHandle(0);
  if (waitMs >= 0 && GetFileType(h) == FILE_TYPE_PIPE) {
    // A pipe is looked at until a byte is there or the time is up.
    DWORD waited = 0;
    for (;;) {
      DWORD available = 0;
      if (!PeekNamedPipe(h, nullptr, 0, nullptr, &available, nullptr)) break;  // the read tells
      if (available > 0) break;
      if (waited >= DWORD(waitMs)) return -1;
      Sleep(5);
      waited += 5;
    }
  }
  static unsigned char byte;
  DWORD n = 0, error = 0;
  if (waitMs < 0 && MayWait(h)) {
    outcome = TransferWaking(h, &byte, 1, false, n, error);
    if (outcome != 0) return -1;
  } else if (!ReadFile(h, &byte, 1, &n, nullptr)) {
    error = GetLastError();
  }
  if (error == 0) {
    if (n == 1) return byte;
    if (waitMs >= 0) return -1;
    outcome = ConsoleInputEnded;
    return -1;
  }
  if (waitMs >= 0) return -1;
  if (error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF) {
    outcome = ConsoleInputEnded;
  } else if (error == ERROR_OPERATION_ABORTED && BreakRaised()) {
    outcome = FileInterrupted;
  } else {
    outcome = ReportNumber(error);
  }
  return -1;
}

const ByteSource StandardInputBytes = {ReadStandardByte};
KeyDecoder Decoder;

int ReadConsoleKeyEvent(Key& key) {
  if (RepeatsLeft > 0) {
    --RepeatsLeft;
    key = Repeated;
    return 0;
  }
  for (;;) {
    if (BreakRaised()) return FileInterrupted;
    HANDLE waits[2] = {In, BreakWakeEvent()};
    DWORD woke = WaitForMultipleObjects(waits[1] != nullptr ? 2 : 1, waits, FALSE, INFINITE);
    if (woke == WAIT_FAILED) {
      DWORD error = GetLastError();
      return BreakRaised() ? FileInterrupted : ReportNumber(error);
    }
    if (BreakRaised()) return FileInterrupted;
    INPUT_RECORD record;
    DWORD n = 0;
    if (!ReadConsoleInputW(In, &record, 1, &n)) {
      // The control handler raises the flag before it cancels the read, so
      // a read that failed under a break was cut short by it.
      DWORD error = GetLastError();
      return BreakRaised() ? FileInterrupted : ReportNumber(error);
    }
    if (n == 0 || record.EventType != KEY_EVENT || !record.Event.KeyEvent.bKeyDown) continue;
    if (!KeyOfConsoleEvent(record.Event.KeyEvent, key)) continue;
    WORD count = record.Event.KeyEvent.wRepeatCount;
    if (count > 1) {
      Repeated = key;
      RepeatsLeft = count - 1u;
    }
    return 0;
  }
}

}  // namespace

bool OpenConsoleDevice() {
  StartKeyDecoder(Decoder, &StandardInputBytes);
  In = CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                   OPEN_EXISTING, 0, nullptr);
  DWORD mode;
  if (In == INVALID_HANDLE_VALUE || !GetConsoleMode(In, &mode)) {
    if (In != INVALID_HANDLE_VALUE) CloseHandle(In);
    In = INVALID_HANDLE_VALUE;
    return false;
  }
  Out = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                    OPEN_EXISTING, 0, nullptr);
  if (Out == INVALID_HANDLE_VALUE) {
    CloseHandle(In);
    In = INVALID_HANDLE_VALUE;
    return false;
  }
  HaveConsole = true;
  AddEndCleanup(RestoreConsole);
  return true;
}

int WriteToConsole(const char* text, size_t length) {
  size_t start = 0;
  for (size_t i = 0; i < length; ++i) {
    if (text[i] != '\n') continue;
    if (int outcome = WritePiece(text + start, i - start)) return outcome;
    if (int outcome = WritePiece("\r\n", 2)) return outcome;
    start = i + 1;
  }
  return WritePiece(text + start, length - start);
}

int BeginConsoleRead() {
  if (!HaveConsole) return 0;
  if (GetConsoleMode(In, &FoundMode)) {
    InterlockedExchange(&InReadMode, 1);
    SetConsoleMode(In, 0);
  }
  return 0;
}

void EndConsoleRead() {
  if (!HaveConsole) return;
  if (InterlockedExchange(&InReadMode, 0) != 0) SetConsoleMode(In, FoundMode);
}

int ReadConsoleKey(Key& key) {
  if (HaveConsole) return ReadConsoleKeyEvent(key);
  return DecodeKey(Decoder, key);
}

void RestoreConsole() { EndConsoleRead(); }
