// The files on Windows (see files.h): the system's own calls on handles, with
// names in UTF-16, byte for byte (no translation of line ends, no end at
// Ctrl-Z), and failures as the system's error codes (error_numbers.h).
#include "platform/files.h"

#include <windows.h>

#include <cwchar>

#include "platform/break_event.h"
#include "platform/win32/error_numbers.h"
#include "platform/win32/names.h"
#include "platform/win32/room.h"
#include "platform/win32/wide_text.h"

namespace {

HANDLE Standard[3] = {nullptr, nullptr, nullptr};
bool Closed[3] = {false, false, false};

HANDLE HandleOf(SystemFile file) { return reinterpret_cast<HANDLE>(file.Value); }

SystemFile FileOf(HANDLE handle) { return SystemFile{reinterpret_cast<intptr_t>(handle)}; }

// Inputs are shared with every other user of the file, as a POSIX open is.
constexpr DWORD ShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

int FailedNumber() {
  DWORD error = GetLastError();
  return error == ERROR_OPERATION_ABORTED && BreakRaised() ? FileInterrupted : ReportNumber(error);
}

bool CanOpenForReading(const char* name) {
  const WideNameBuffer buffer;
  wchar_t* const WideName = buffer.Units();
  if (WideName == nullptr || !SystemName(name, WideName)) return false;
  // An open of a pipe would be a connection, which takes the server's
  // instance that the real open needs: a pipe that has one free, or all of
  // them busy, exists.
  if (IsPipeName(WideName)) {
    // The wait takes the pipe's name in its "\\.\pipe\" form only.
    wmemcpy(WideName, L"\\\\.\\pipe\\", 9);
    return WaitNamedPipeW(WideName, 1) || GetLastError() == ERROR_SEM_TIMEOUT;
  }
  // A folder does not open without FILE_FLAG_BACKUP_SEMANTICS: it is no file.
  HANDLE h = CreateFileW(WideName, GENERIC_READ, ShareAll, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  CloseHandle(h);
  return true;
}

int OpenInput(const char* name, SystemFile& file) {
  const WideNameBuffer buffer;
  wchar_t* const WideName = buffer.Units();
  if (WideName == nullptr) return ReportNumber(ERROR_NOT_ENOUGH_MEMORY);
  if (!SystemName(name, WideName)) return ReportNumber(ERROR_FILENAME_EXCED_RANGE);
  HANDLE h = CreateFileW(WideName, GENERIC_READ, ShareAll, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (h == INVALID_HANDLE_VALUE) return FailedNumber();
  file = FileOf(h);
  return 0;
}

// A read or write of a pipe, a console or a device may wait for another
// program: a break ends the wait (see waiting_io.cpp).
int Transfer(SystemFile file, void* bytes, size_t size, bool writing, DWORD& moved, DWORD& error) {
  HANDLE h = HandleOf(file);
  if (MayWait(h)) return TransferWaking(h, bytes, DWORD(size), writing, moved, error);
  BOOL done = writing ? WriteFile(h, bytes, DWORD(size), &moved, nullptr) : ReadFile(h, bytes, DWORD(size), &moved, nullptr);
  error = done ? 0 : GetLastError();
  return 0;
}

int Read(SystemFile file, void* buffer, size_t size, size_t& got) {
  got = 0;
  DWORD n = 0, error = 0;
  if (int outcome = Transfer(file, buffer, size, false, n, error)) return outcome;
  if (error == 0) {
    got = n;
    return 0;
  }
  // The writer of a pipe has closed its end: the end of the input.
  if (error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF) return 0;
  if (error == ERROR_OPERATION_ABORTED && BreakRaised()) return FileInterrupted;
  return ReportNumber(error);
}

int Write(SystemFile file, const void* bytes, size_t size, size_t& put) {
  put = 0;
  DWORD n = 0, error = 0;
  if (int outcome = Transfer(file, const_cast<void*>(bytes), size, true, n, error)) return outcome;
  if (error == 0) {
    put = n;
    return 0;
  }
  if (error == ERROR_OPERATION_ABORTED && BreakRaised()) return FileInterrupted;
  return WriteReportNumber(error);
}

int Close(SystemFile file) {
  if (CloseHandle(HandleOf(file))) return 0;
  return ReportNumber(GetLastError());
}

}  // namespace

const FileOperations SystemFileOperations = {CanOpenForReading, OpenInput,         Read,         Write,        Close,
                                             CreateOutput,      BeginDirectOutput, CommitOutput, AbandonOutput};

const int ClosedStreamError = ERROR_INVALID_HANDLE;

// A stream the process was started without is held by the null device, so
// that what goes there is lost quietly where the program only informs, and
// refused where the run needs it (StandardStreamClosed).
void SecureStandardHandles() {
  const DWORD ids[3] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
  for (int i = 0; i < 3; ++i) {
    HANDLE h = GetStdHandle(ids[i]);
    if (h == nullptr || h == INVALID_HANDLE_VALUE) {
      Closed[i] = true;
      h = CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                      OPEN_EXISTING, 0, nullptr);
    }
    Standard[i] = h;
  }
}

HANDLE StandardHandle(int stream) {
  if (Standard[stream] == nullptr) {
    const DWORD ids[3] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
    return GetStdHandle(ids[stream]);
  }
  return Standard[stream];
}

SystemFile StandardFile(StandardStream stream) { return FileOf(StandardHandle(int(stream))); }

bool StandardStreamClosed(StandardStream stream) { return Closed[int(stream)]; }
