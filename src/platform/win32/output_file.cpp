// The run's output file on Windows (see files.h).
//
// An existing plain file is replaced with ReplaceFileW, which gives the new
// content the old file's attributes, security, creation time and other
// streams; a name that names nothing yet gets the new file with MoveFileExW
// (MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH).  Either way the new
// content is first written whole to a temporary file ".NAME.bimix-PID-N" in
// the same folder and flushed to the storage; only then does it take the
// name (the commit point), so a stop at any point before leaves the old file
// as it was, and the temporary file is removed (also on the console's close,
// log-off and shutdown: it is opened for sharing its deletion).
//
// An earlier file with further hard links, or one that the replacement
// cannot take the place of (held open by another program that shares its
// writing but not its deletion), is rewritten in place from the complete
// temporary file, which is then removed: the file's opening for the rewrite
// is then the commit point, and a failure after it leaves the temporary file
// with the complete totals beside it.  What Windows does not keep through
// ReplaceFileW: the file's identity (its file ID).
//
// A file that a plain create could not write (read-only, locked by another
// program) is refused with the create's own error; a folder that takes no
// new file gets the file written in place, as a plain create would; a
// device or a pipe (NUL, CON, a named pipe) is written directly, and a plain
// file written directly is cut to length zero only at its first block.
#include <windows.h>

#include <cwchar>

#include "platform/break_event.h"
#include "platform/files.h"
#include "platform/win32/error_numbers.h"
#include "platform/win32/room.h"
#include "platform/win32/wide_text.h"

namespace {

struct PendingOutput {
  HANDLE File;
  bool Replacing;       // written to Temporary, put in place at the commit
  bool TargetExisted;   // a file of the name is replaced (ReplaceFileW)
  bool Linked;          // the earlier file has further hard links
  wchar_t Target[WideNameCapacity];
  wchar_t Temporary[WideNameCapacity + 64];
};

PendingOutput Output;
volatile LONG TemporaryLive = 0;
bool CleanupAdded = false;

void RemoveTemporary() {
  if (InterlockedExchange(&TemporaryLive, 0) != 0) DeleteFileW(Output.Temporary);
}

SystemFile FileOf(HANDLE handle) { return SystemFile{reinterpret_cast<intptr_t>(handle)}; }

// Writes the output directly under its name, as a plain create does, but an
// earlier file is cut to length zero only at the first block
// (BeginDirectOutput); nonDisk: the name is a device or a pipe, which is
// opened as it is.
int OpenDirectly(OpenedOutput& output, bool nonDisk) {
  Output.Replacing = false;
  HANDLE h = CreateFileW(Output.Target, GENERIC_WRITE, FILE_SHARE_READ, nullptr, nonDisk ? OPEN_EXISTING : OPEN_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return ReportNumber(GetLastError());
  Output.File = h;
  output = OpenedOutput{FileOf(h), false};
  return 0;
}

// Writes all of count bytes to h; 0, or the number of the failure.
int WriteAllTo(HANDLE h, const char* bytes, DWORD count) {
  while (count > 0) {
    DWORD n = 0;
    if (!WriteFile(h, bytes, count, &n, nullptr)) return WriteReportNumber(GetLastError());
    if (n == 0) return DiskFull;
    bytes += n;
    count -= n;
  }
  return 0;
}

// The earlier file rewritten from the complete, closed temporary file; its
// opening is the commit point, from which on the temporary file stays until
// the file holds the whole new content.
int RewriteInPlace() {
  HANDLE source = CreateFileW(Output.Temporary, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (source == INVALID_HANDLE_VALUE) {
    DWORD error = GetLastError();
    RemoveTemporary();
    return ReportNumber(error);
  }
  if (BreakRaised()) {
    CloseHandle(source);
    RemoveTemporary();
    return FileInterrupted;
  }
  HANDLE target = CreateFileW(Output.Target, GENERIC_WRITE, FILE_SHARE_READ, nullptr, TRUNCATE_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (target == INVALID_HANDLE_VALUE) {
    DWORD error = GetLastError();
    CloseHandle(source);
    RemoveTemporary();
    return ReportNumber(error);
  }
  InterlockedExchange(&TemporaryLive, 0);  // complete: it stays should the rewrite fail
  static char block[4096];
  for (;;) {
    DWORD n = 0;
    if (!ReadFile(source, block, sizeof block, &n, nullptr)) {
      DWORD error = GetLastError();
      CloseHandle(source);
      CloseHandle(target);
      return ReportNumber(error);
    }
    if (n == 0) break;
    if (int outcome = WriteAllTo(target, block, n)) {
      CloseHandle(source);
      CloseHandle(target);
      return outcome;
    }
  }
  CloseHandle(source);
  if (!FlushFileBuffers(target) || !CloseHandle(target)) return WriteReportNumber(GetLastError());
  DeleteFileW(Output.Temporary);
  return 0;
}

// Makes Output.Temporary for attempt; false when the name would not fit.
bool MakeTemporaryName(unsigned attempt) {
  const wchar_t* target = Output.Target;
  const wchar_t* slash = nullptr;
  for (const wchar_t* p = target; *p != 0; ++p) {
    if (*p == L'\\' || *p == L'/' || (*p == L':' && p == target + 1)) slash = p;
  }
  size_t folder = slash == nullptr ? 0 : size_t(slash - target) + 1;
  const wchar_t* base = target + folder;
  size_t baseLength = wcslen(base);
  if (baseLength > 180) baseLength = 180;  // the temporary name must stay a legal name
  wchar_t suffix[48];
  int suffixLength = swprintf(suffix, 48, L".bimix-%lu-%u", GetCurrentProcessId(), attempt);
  if (folder + 1 + baseLength + size_t(suffixLength) + 1 > WideNameCapacity + 64) return false;
  wchar_t* out = Output.Temporary;
  memcpy(out, target, folder * sizeof(wchar_t));
  out += folder;
  *out++ = L'.';
  memcpy(out, base, baseLength * sizeof(wchar_t));
  out += baseLength;
  memcpy(out, suffix, (size_t(suffixLength) + 1) * sizeof(wchar_t));
  return true;
}

// Opens a new temporary file; INVALID_HANDLE_VALUE with the error set.
HANDLE OpenTemporary() {
  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    if (!MakeTemporaryName(attempt)) {
      SetLastError(ERROR_FILENAME_EXCED_RANGE);
      return INVALID_HANDLE_VALUE;
    }
    HANDLE h = CreateFileW(Output.Temporary, GENERIC_WRITE | DELETE, FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h != INVALID_HANDLE_VALUE || GetLastError() != ERROR_FILE_EXISTS) return h;
  }
  SetLastError(ERROR_FILE_EXISTS);
  return INVALID_HANDLE_VALUE;
}

// Makes Output.Target a full name (a "\\?\" name is one already).
bool MakeFullName() {
  if (wcsncmp(Output.Target, L"\\\\?\\", 4) == 0) return true;
  static wchar_t full[WideNameCapacity];
  DWORD n = GetFullPathNameW(Output.Target, DWORD(WideNameCapacity), full, nullptr);
  if (n == 0) return false;
  if (n >= WideNameCapacity) {
    SetLastError(ERROR_FILENAME_EXCED_RANGE);
    return false;
  }
  memcpy(Output.Target, full, (size_t(n) + 1) * sizeof(wchar_t));
  return true;
}

// True when another program holds the earlier file open without sharing its
// deletion: the replacement could not take its place, a rewrite can.
bool HeldWithoutSharingDeletion() {
  if (!Output.TargetExisted) return false;
  HANDLE probe = CreateFileW(Output.Target, DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (probe != INVALID_HANDLE_VALUE) {
    CloseHandle(probe);
    return false;
  }
  return GetLastError() == ERROR_SHARING_VIOLATION;
}

}  // namespace

int CreateOutput(const char* name, OpenedOutput& output) {
  Output.File = INVALID_HANDLE_VALUE;
  Output.Replacing = false;
  Output.TargetExisted = false;
  Output.Linked = false;
  if (!SystemName(name, Output.Target)) return ReportNumber(ERROR_FILENAME_EXCED_RANGE);
  if (!CleanupAdded) {
    AddEndCleanup(RemoveTemporary);
    CleanupAdded = true;
  }

  // What the name is now: nothing yet, a plain file, or something else.
  HANDLE probe = CreateFileW(Output.Target, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (probe == INVALID_HANDLE_VALUE) {
    // A missing path, a bad name, a folder: the plain create says what.
    if (GetLastError() != ERROR_FILE_NOT_FOUND) return OpenDirectly(output, false);
  } else {
    DWORD type = GetFileType(probe);
    BY_HANDLE_FILE_INFORMATION info;
    bool plain = type == FILE_TYPE_DISK && GetFileInformationByHandle(probe, &info) &&
                 !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
    CloseHandle(probe);
    if (!plain) return OpenDirectly(output, type != FILE_TYPE_DISK);
    Output.TargetExisted = true;
    Output.Linked = info.nNumberOfLinks > 1;
    // A plain create refuses a read-only file, whoever runs it.
    if (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) return ReportNumber(ERROR_ACCESS_DENIED);
    // A file that a plain create could not write is refused as it would be.
    HANDLE writable = CreateFileW(Output.Target, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (writable == INVALID_HANDLE_VALUE) return ReportNumber(GetLastError());
    CloseHandle(writable);
  }

  // The replacement works on full names: a relative one is not taken by
  // every implementation of ReplaceFileW.
  if (!MakeFullName()) return ReportNumber(GetLastError());
  HANDLE h = OpenTemporary();
  if (h == INVALID_HANDLE_VALUE) {
    // A folder that takes no new file, while the file itself may be writable.
    if (GetLastError() == ERROR_ACCESS_DENIED) return OpenDirectly(output, false);
    return ReportNumber(GetLastError());
  }
  Output.File = h;
  Output.Replacing = true;
  InterlockedExchange(&TemporaryLive, 1);
  output = OpenedOutput{FileOf(h), true};
  return 0;
}

int BeginDirectOutput(OpenedOutput&) {
  if (GetFileType(Output.File) != FILE_TYPE_DISK) return 0;
  LARGE_INTEGER start{};
  if (!SetFilePointerEx(Output.File, start, nullptr, FILE_BEGIN) || !SetEndOfFile(Output.File))
    return WriteReportNumber(GetLastError());
  return 0;
}

int CommitOutput(OpenedOutput&) {
  HANDLE h = Output.File;
  Output.File = INVALID_HANDLE_VALUE;
  if (!Output.Replacing) return CloseHandle(h) ? 0 : WriteReportNumber(GetLastError());
  // The whole content on the storage before it takes the name: a full disk
  // found now still leaves the old file as it was.
  if (!FlushFileBuffers(h)) {
    DWORD error = GetLastError();
    CloseHandle(h);
    RemoveTemporary();
    return WriteReportNumber(error);
  }
  if (!CloseHandle(h)) {
    DWORD error = GetLastError();
    RemoveTemporary();
    return WriteReportNumber(error);
  }
  if (BreakRaised()) {
    RemoveTemporary();
    return FileInterrupted;
  }
  if (Output.Linked || HeldWithoutSharingDeletion()) return RewriteInPlace();
  bool placed = false;
  if (Output.TargetExisted) {
    DWORD attributes = GetFileAttributesW(Output.Target);
    placed = ReplaceFileW(Output.Target, Output.Temporary, nullptr,
                          REPLACEFILE_IGNORE_MERGE_ERRORS | REPLACEFILE_IGNORE_ACL_ERRORS, nullptr, nullptr);
    // Not every implementation keeps the attributes: they are put back here.
    if (placed && attributes != INVALID_FILE_ATTRIBUTES && GetFileAttributesW(Output.Target) != attributes)
      SetFileAttributesW(Output.Target, attributes);
    // The old file went away meanwhile: the new one simply takes the name.
    // One that cannot be replaced but still written is rewritten in place.
    if (!placed && GetLastError() != ERROR_FILE_NOT_FOUND) return RewriteInPlace();
  }
  if (!placed && !MoveFileExW(Output.Temporary, Output.Target, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    DWORD error = GetLastError();
    RemoveTemporary();
    return ReportNumber(error);
  }
  InterlockedExchange(&TemporaryLive, 0);
  return 0;
}

void AbandonOutput(OpenedOutput&) {
  if (Output.File != INVALID_HANDLE_VALUE) CloseHandle(Output.File);
  Output.File = INVALID_HANDLE_VALUE;
  if (Output.Replacing) RemoveTemporary();
}
