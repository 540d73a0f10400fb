// The Windows room's seam to the system for the output file: the calls that
// decide and make a replacement go through this table, so a test can make
// "ReplaceFileW fails with 1176" or "a close of the console comes during the
// truncation" a one-line change.
#pragma once

#include <windows.h>

struct SystemCalls {
  HANDLE(WINAPI* CreateFileW)(LPCWSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security,
                              DWORD disposition, DWORD flags, HANDLE templateFile);
  BOOL(WINAPI* ReplaceFileW)(LPCWSTR replaced, LPCWSTR replacement, LPCWSTR backup, DWORD flags, LPVOID exclude,
                             LPVOID reserved);
  BOOL(WINAPI* MoveFileExW)(LPCWSTR from, LPCWSTR to, DWORD flags);
  BOOL(WINAPI* SetEndOfFile)(HANDLE file);
  DWORD(WINAPI* GetFinalPathNameByHandleW)(HANDLE file, LPWSTR path, DWORD capacity, DWORD flags);
  // What is known of a held file: its links and whether its deletion is
  // pending (FileStandardInfo), among others.
  BOOL(WINAPI* GetFileInformationByHandleEx)(HANDLE file, FILE_INFO_BY_HANDLE_CLASS kind, LPVOID info, DWORD size);
  // The removal of a temporary file: by its handle (FileDispositionInfo) or
  // by its name.
  BOOL(WINAPI* SetFileInformationByHandle)(HANDLE file, FILE_INFO_BY_HANDLE_CLASS kind, LPVOID info, DWORD size);
  BOOL(WINAPI* DeleteFileW)(LPCWSTR name);
  // count bytes from the system's random source; false when it gives none.
  bool (*RandomBytes)(void* bytes, ULONG count);
};

// The table in force; it starts with the real calls.
extern SystemCalls Sys;

// The real calls, for a test to restore.
extern const SystemCalls RealSystemCalls;
