// The run's output file on Windows (see files.h).
//
// The name is opened once as a plain create would open it, without cutting
// it (the system decides the rights, follows a symbolic link or a junction,
// and refuses what a plain create refuses: a file held open without sharing
// its writing; a read-only, hidden or system file is refused here as a plain
// create refuses it, plain_create.h), and everything after works from that
// handle and the final path it gives (GetFinalPathNameByHandleW): the file
// the name leads to is the one replaced, a link stays a link, and a
// replaced file keeps the spelling of its name.  "o.txt::$DATA", the file's
// own main stream, is the file.
//
// An existing plain file is replaced with ReplaceFileW, which gives the new
// content the old file's attributes, security, creation time and other
// streams; a name that names nothing yet gets the new file with MoveFileExW.
// Either way the new content is first written whole to a temporary file
// ".NAME.bimix-RANDOM" beside the file (RANDOM from the system's random
// source, drawn anew where a file of that name exists) and flushed to the
// storage; only then does it take the name (the commit point), so a stop at
// any point before leaves the old file as it was, and the temporary file is
// removed (also on the console's close, log-off and shutdown: it is opened
// for sharing its deletion).  From the call of ReplaceFileW on, which may
// take the old file's name away before the new one has it, the temporary
// file stays whatever ends the process.  ReplaceFileW failing after it took
// the old file's name away (ERROR_UNABLE_TO_MOVE_REPLACEMENT, _2), or
// finding no file (another run replacing the same name), is finished with
// MoveFileExW; while the name is taken again meanwhile by another run's
// replacement, the replacement is tried again a bounded number of times.
// If it never succeeds, the temporary file is removed where the name holds
// a file, and kept with the complete content where it holds none.
//
// An earlier file with further hard links, and one that another program
// holds open without sharing its deletion, is rewritten in place from the
// complete temporary file, through the handles held since the start: cutting
// it is then the commit point, and from just before it on the temporary file
// stays until the file holds the whole new content (a refused cut, or an end
// of the process that came just before it, leaves the file as it was, and
// the temporary file is removed).  An earlier file that lost its name while
// the run held it (it was deleted, or another file was renamed onto its
// name) is never written: the temporary file is moved to the name instead,
// as for a new file.  What Windows does not keep through ReplaceFileW: the
// file's identity (its file ID).
//
// A folder that takes no new file gets the file written in place, as a
// plain create would, and so does a new name in a folder that takes new
// files but refuses their renaming; a temporary file that cannot be removed
// is named (LeftoverOf).  A device or a pipe (NUL, CON, "\\.\pipe\NAME") and
// a stream of a file ("o.txt:alt") are written directly, and a plain file
// written directly is cut to length zero only at its first block.
#include <windows.h>

#include <cwchar>
#include <new>

#include "platform/break_event.h"
#include "platform/files.h"
#include "platform/win32/error_numbers.h"
#include "platform/win32/names.h"
#include "platform/win32/plain_create.h"
#include "platform/win32/room.h"
#include "platform/win32/system_calls.h"
#include "platform/win32/wide_text.h"

struct FileIdentity {
  DWORD Volume;
  DWORD IndexHigh;
  DWORD IndexLow;
};

// What became of the temporary file where it did not simply go.
enum class Leftover { None, Complete, NotRemoved };

// The state of one output file, from its create to its commit or abandon.
struct PendingOutput {
  HANDLE File;           // what the writes go to: the temporary file, or the output itself
  HANDLE Earlier;        // the earlier file, as a plain create opened it (replacing one)
  bool Replacing;        // written to Temporary, put in place at the commit
  bool TargetExisted;    // a file of the name is replaced (ReplaceFileW)
  bool InPlace;          // the earlier file is rewritten in place at the commit
  bool TargetKnown;      // Target is the final path of Earlier
  Leftover Left;
  FileIdentity Identity;           // of Earlier
  FileIdentity TemporaryIdentity;  // of the temporary file
  wchar_t Given[WideNameCapacity];   // the name as the system takes it
  wchar_t Target[WideNameCapacity];  // the full name of the file the name leads to
  wchar_t Temporary[WideNameCapacity + 64];
  // Set while the temporary file is to be removed should the process end:
  // the end clean-up (for the run's output file) takes it on its own thread.
  volatile LONG TemporaryLive;
  char LeftPath[3 * (WideNameCapacity + 64)];  // the temporary file's name, for a Leftover
  char Block[4096];  // a rewrite in place copies through it
};

PendingOutput* NewPendingOutput() { return new (std::nothrow) PendingOutput(); }

void FreePendingOutput(PendingOutput* state) { delete state; }

namespace {

// The run's output file: the one that the end clean-up knows.
PendingOutput RunOutput;
bool CleanupAdded = false;

// How often a replacement is tried while other runs take the name.
constexpr int ReplacementAttempts = 8;

PendingOutput& StateOf(const OpenedOutput& output) { return output.State != nullptr ? *output.State : RunOutput; }

constexpr DWORD ShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// A plain create's sharing: another program may go on reading and writing.
constexpr DWORD ShareReadWrite = FILE_SHARE_READ | FILE_SHARE_WRITE;

// The temporary file's name as the user would write it (no long-path prefix).
void NoteLeftover(PendingOutput& o, Leftover left) {
  o.Left = left;
  const wchar_t* name = o.Temporary;
  if (wcsncmp(name, L"\\\\?\\UNC\\", 8) == 0) {
    o.LeftPath[0] = o.LeftPath[1] = '\\';
    NarrowText(name + 8, wcslen(name + 8), o.LeftPath + 2, sizeof o.LeftPath - 2);
    return;
  }
  if (wcsncmp(name, L"\\\\?\\", 4) == 0) name += 4;
  NarrowText(name, wcslen(name), o.LeftPath, sizeof o.LeftPath);
}

// The end clean-up's removal: the real call, on the control thread.
void RemoveTemporary(PendingOutput& o) {
  if (InterlockedExchange(&o.TemporaryLive, 0) != 0) DeleteFileW(o.Temporary);
}

void RemoveRunsTemporary() { RemoveTemporary(RunOutput); }

// The same on the run's own thread, after a failure before the commit
// point: a temporary file that cannot be removed is named.
void AbandonTemporary(PendingOutput& o) {
  if (InterlockedExchange(&o.TemporaryLive, 0) == 0) return;
  if (!Sys.DeleteFileW(o.Temporary) && GetLastError() != ERROR_FILE_NOT_FOUND) {
    NoteLeftover(o, Leftover::NotRemoved);
  }
}

// From now on the complete temporary file stays, whatever ends the process.
// False when the end of the process has removed it already.
bool KeepTemporary(PendingOutput& o) { return InterlockedExchange(&o.TemporaryLive, 0) != 0; }

// Removes the temporary file by its name; one that cannot be removed is
// named, one that is gone already is not.
void DeleteTemporary(PendingOutput& o) {
  if (!Sys.DeleteFileW(o.Temporary) && GetLastError() != ERROR_FILE_NOT_FOUND) NoteLeftover(o, Leftover::NotRemoved);
}

// The temporary file removed where the earlier file is known to be whole.
void DropTemporary(PendingOutput& o) {
  KeepTemporary(o);
  DeleteTemporary(o);
}

SystemFile FileOf(HANDLE handle) { return SystemFile{reinterpret_cast<intptr_t>(handle)}; }

void CloseEarlier(PendingOutput& o) {
  if (o.Earlier != INVALID_HANDLE_VALUE) CloseHandle(o.Earlier);
  o.Earlier = INVALID_HANDLE_VALUE;
}

bool IdentityOf(HANDLE h, FileIdentity& identity, DWORD* links = nullptr, DWORD* attributes = nullptr) {
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(h, &info)) return false;
  identity = FileIdentity{info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow};
  if (links != nullptr) *links = info.nNumberOfLinks;
  if (attributes != nullptr) *attributes = info.dwFileAttributes;
  return true;
}

bool SameIdentity(const FileIdentity& a, const FileIdentity& b) {
  return a.Volume == b.Volume && a.IndexHigh == b.IndexHigh && a.IndexLow == b.IndexLow;
}

// The output written directly through h: a device, a pipe, a stream, or a
// plain file in a folder that takes no new file.
int DirectThrough(PendingOutput& o, HANDLE h, OpenedOutput& output) {
  o.Replacing = false;
  o.File = h;
  output.File = FileOf(h);
  output.Replacing = false;
  return 0;
}

// Opens the name as a plain create does, but an earlier file is cut to
// length zero only at the first block (BeginDirectOutput); existing: the
// name must name something already (a device, a pipe).  The create's
// failure is the system's code, as for every create of the name.
int OpenDirectly(PendingOutput& o, OpenedOutput& output, bool existing) {
  HANDLE h = Sys.CreateFileW(o.Given, GENERIC_WRITE, ShareReadWrite, nullptr, existing ? OPEN_EXISTING : OPEN_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return ReportNumber(GetLastError());
  return DirectThrough(o, h, output);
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

bool Rewind(HANDLE h) {
  LARGE_INTEGER start{};
  return SetFilePointerEx(h, start, nullptr, FILE_BEGIN) != 0;
}

// Removes the temporary file held open as source (by its handle, or else by
// its name) and closes it.
void RemoveHeldTemporary(PendingOutput& o, HANDLE source) {
  FILE_DISPOSITION_INFO gone{TRUE};
  bool removed = Sys.SetFileInformationByHandle(source, FileDispositionInfo, &gone, sizeof gone);
  CloseHandle(source);
  if (!removed) DeleteTemporary(o);
}

// target rewritten from the complete temporary file source, both held open;
// cutting target is the commit point, and the note that the temporary file
// stays is set before it.  Closes both; the temporary file goes once target
// holds the whole content, or when the cut was refused (target is then as
// it was).  noted: the note was still set, so the end of the process (the
// console's close, on a thread of its own) may have taken the temporary
// file away just before: then target is not cut, for nothing would be left
// to fill it from once the process ends.
int RewriteInPlace(PendingOutput& o, HANDLE target, HANDLE source, bool noted) {
  if (!KeepTemporary(o) && noted) {
    CloseHandle(target);
    CloseHandle(source);
    return FileInterrupted;
  }
  if (!Rewind(target) || !Sys.SetEndOfFile(target)) {
    int refused = WriteReportNumber(GetLastError());
    CloseHandle(target);
    RemoveHeldTemporary(o, source);
    return refused;
  }
  int outcome = 0;
  if (!Rewind(source)) outcome = WriteReportNumber(GetLastError());
  while (outcome == 0) {
    DWORD n = 0;
    if (!ReadFile(source, o.Block, sizeof o.Block, &n, nullptr)) {
      outcome = ReportNumber(GetLastError());
      break;
    }
    if (n == 0) break;
    outcome = WriteAllTo(target, o.Block, n);
  }
  if (outcome == 0 && !FlushFileBuffers(target)) outcome = WriteReportNumber(GetLastError());
  if (!CloseHandle(target) && outcome == 0) outcome = WriteReportNumber(GetLastError());
  if (outcome == 0) {
    RemoveHeldTemporary(o, source);
  } else {
    CloseHandle(source);
    NoteLeftover(o, Leftover::Complete);
  }
  return outcome;
}

// The temporary file opened again after its handle was closed, for a
// rewrite in place; INVALID_HANDLE_VALUE (the error set) unless it is still
// the file this run wrote.
HANDLE ReopenTemporary(PendingOutput& o) {
  HANDLE h = Sys.CreateFileW(o.Temporary, GENERIC_READ | DELETE, FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                             FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (h == INVALID_HANDLE_VALUE) return h;
  FileIdentity identity;
  if (!IdentityOf(h, identity) || !SameIdentity(identity, o.TemporaryIdentity)) {
    CloseHandle(h);
    SetLastError(ERROR_FILE_INVALID);
    return INVALID_HANDLE_VALUE;
  }
  return h;
}

// Opens a new temporary file beside o.Target under a name with an
// unguessable part, drawn anew while a file of the name exists (another
// user's, laid in the way); INVALID_HANDLE_VALUE with the error set.
HANDLE OpenTemporary(PendingOutput& o) {
  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    unsigned char bytes[8];
    wchar_t random[RandomPartLength];
    if (!Sys.RandomBytes(bytes, sizeof bytes)) return INVALID_HANDLE_VALUE;
    RandomPartOf(bytes, random);
    if (!TemporaryNameFor(o.Target, random, o.Temporary, sizeof o.Temporary / sizeof o.Temporary[0])) {
      SetLastError(ERROR_FILENAME_EXCED_RANGE);
      return INVALID_HANDLE_VALUE;
    }
    HANDLE h = Sys.CreateFileW(o.Temporary, GENERIC_READ | GENERIC_WRITE | DELETE, FILE_SHARE_DELETE, nullptr,
                               CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h != INVALID_HANDLE_VALUE) return h;
    DWORD error = GetLastError();
    if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) return h;
  }
  SetLastError(ERROR_FILE_EXISTS);
  return INVALID_HANDLE_VALUE;
}

// Makes o.Target the full name of o.Given, in its long-path form
// where it needs one.
bool MakeFullName(PendingOutput& o) {
  if (wcsncmp(o.Given, L"\\\\?\\", 4) == 0) {
    wcscpy(o.Target, o.Given);
    return true;
  }
  DWORD n = GetFullPathNameW(o.Given, DWORD(WideNameCapacity), o.Target, nullptr);
  if (n == 0) return false;
  if (n >= WideNameCapacity - 8 || !LongPathForm(o.Target, o.Target, WideNameCapacity)) {
    SetLastError(ERROR_FILENAME_EXCED_RANGE);
    return false;
  }
  return true;
}

// Where the earlier file stands at the commit: still under its name and free
// to be replaced; still under its name but held by another program without
// sharing its deletion (or in a folder that refuses it), so only a rewrite
// in place can change it; or no longer under its name (deleted, a deletion
// pending, or another file renamed onto the name), so nothing written into
// it would be found.
enum class Standing { Replaceable, Held, NameLost };

Standing StandingOfEarlier(PendingOutput& o) {
  FILE_STANDARD_INFO standard;
  if (Sys.GetFileInformationByHandleEx(o.Earlier, FileStandardInfo, &standard, sizeof standard) &&
      (standard.DeletePending || standard.NumberOfLinks == 0))
    return Standing::NameLost;
  // Without its final path the file is reached through its handle alone.
  if (!o.TargetKnown) return Standing::Held;
  HANDLE probe = Sys.CreateFileW(o.Target, DELETE | FILE_READ_ATTRIBUTES, ShareAll, nullptr, OPEN_EXISTING,
                                 FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (probe == INVALID_HANDLE_VALUE) {
    DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? Standing::NameLost : Standing::Held;
  }
  FileIdentity identity;
  bool same = IdentityOf(probe, identity) && SameIdentity(identity, o.Identity);
  CloseHandle(probe);
  return same ? Standing::Replaceable : Standing::NameLost;
}

// A rewrite in place after the earlier file's handle and the temporary's
// were closed: both opened again and checked to be the same files.
int RewriteReopened(PendingOutput& o) {
  HANDLE source = ReopenTemporary(o);
  if (source == INVALID_HANDLE_VALUE) {
    DWORD error = GetLastError();
    // A file that is no longer this run's is left to whoever put it there.
    if (error == ERROR_FILE_INVALID) {
      KeepTemporary(o);
    } else {
      DropTemporary(o);
    }
    return ReportNumber(error);
  }
  HANDLE target = Sys.CreateFileW(o.Target, GENERIC_WRITE, ShareReadWrite, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  FileIdentity identity;
  if (target != INVALID_HANDLE_VALUE && !(IdentityOf(target, identity) && SameIdentity(identity, o.Identity))) {
    CloseHandle(target);
    target = INVALID_HANDLE_VALUE;
    SetLastError(ERROR_FILE_INVALID);
  }
  if (target == INVALID_HANDLE_VALUE) {
    DWORD error = GetLastError();
    CloseHandle(source);
    DropTemporary(o);
    return ReportNumber(error);
  }
  return RewriteInPlace(o, target, source, false);
}

bool NameHoldsAFile(PendingOutput& o) { return GetFileAttributesW(o.Target) != INVALID_FILE_ATTRIBUTES; }

// The replacement could not be made after every attempt: where the name
// holds a file (another run's whole output), the temporary file goes; where
// it holds none, the temporary file keeps the only complete content.
int GiveUpReplacing(PendingOutput& o, DWORD error) {
  if (NameHoldsAFile(o)) {
    DeleteTemporary(o);
  } else {
    NoteLeftover(o, Leftover::Complete);
  }
  return ReportNumber(error);
}

// Moves the complete temporary file to the name over whatever is there now,
// again while another run takes the name meanwhile (a refused move while
// the name holds a file).  The temporary file stays from before the first
// move.
int MoveOverName(PendingOutput& o) {
  DWORD error = 0;
  for (int attempt = 0; attempt < ReplacementAttempts; ++attempt) {
    if (attempt > 0) Sleep(DWORD(5 * attempt));
    if (Sys.MoveFileExW(o.Temporary, o.Target, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return 0;
    error = GetLastError();
    if (error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION) break;
    if (!NameHoldsAFile(o)) break;
  }
  return GiveUpReplacing(o, error);
}

// The new file for a name that named nothing at the start.  Should the name
// lead to something by now (on Windows, a symbolic link whose target does
// not exist yet; a file made meanwhile), or should the folder refuse the
// move (a folder that takes new files but refuses their renaming), it is
// written as a plain create of the name writes it.
int PlaceNewFile(PendingOutput& o) {
  if (Sys.MoveFileExW(o.Temporary, o.Target, MOVEFILE_WRITE_THROUGH)) {
    KeepTemporary(o);
    return 0;
  }
  DWORD error = GetLastError();
  if (error != ERROR_ALREADY_EXISTS && error != ERROR_FILE_EXISTS && error != ERROR_ACCESS_DENIED) {
    AbandonTemporary(o);
    return ReportNumber(error);
  }
  HANDLE source = ReopenTemporary(o);
  if (source == INVALID_HANDLE_VALUE) {
    error = GetLastError();
    // A file that is no longer this run's is left to whoever put it there.
    if (error == ERROR_FILE_INVALID) {
      KeepTemporary(o);
    } else {
      AbandonTemporary(o);
    }
    return ReportNumber(error);
  }
  HANDLE target = Sys.CreateFileW(o.Given, GENERIC_WRITE, ShareReadWrite, nullptr, OPEN_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (target == INVALID_HANDLE_VALUE) {
    error = GetLastError();
    CloseHandle(source);
    AbandonTemporary(o);
    return ReportNumber(error);
  }
  return RewriteInPlace(o, target, source, true);
}

// The earlier file replaced by the complete, closed temporary file.  The
// earlier file may lose its name during ReplaceFileW, so the temporary file
// stays from before the call.
int ReplaceEarlier(PendingOutput& o) {
  DWORD attributes = GetFileAttributesW(o.Target);
  // The end of the process took the temporary file away just before.
  if (!KeepTemporary(o)) return FileInterrupted;
  DWORD error = 0;
  for (int attempt = 0; attempt < ReplacementAttempts; ++attempt) {
    if (attempt > 0) Sleep(DWORD(5 * attempt));
    if (Sys.ReplaceFileW(o.Target, o.Temporary, nullptr,
                         REPLACEFILE_IGNORE_MERGE_ERRORS | REPLACEFILE_IGNORE_ACL_ERRORS, nullptr, nullptr)) {
      // Not every implementation keeps the attributes: they are put back here.
      if (attributes != INVALID_FILE_ATTRIBUTES && GetFileAttributesW(o.Target) != attributes)
        SetFileAttributesW(o.Target, attributes);
      return 0;
    }
    error = GetLastError();
    switch (error) {
      case ERROR_UNABLE_TO_MOVE_REPLACEMENT:    // the old file has lost its name already,
      case ERROR_UNABLE_TO_MOVE_REPLACEMENT_2:  // the new one still has its temporary name
      case ERROR_FILE_NOT_FOUND:                // the old file went away meanwhile
        if (Sys.MoveFileExW(o.Temporary, o.Target, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return 0;
        error = GetLastError();
        // Another run's replacement has the name again: once more.
        if ((error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION) && NameHoldsAFile(o)) continue;
        return GiveUpReplacing(o, error);
      default:  // cannot be replaced (nothing has changed), may still be written
        return RewriteReopened(o);
    }
  }
  return GiveUpReplacing(o, error);
}

}  // namespace

int CreateOutput(const char* name, OpenedOutput& output) {
  PendingOutput& o = StateOf(output);
  o.File = INVALID_HANDLE_VALUE;
  o.Earlier = INVALID_HANDLE_VALUE;
  o.Replacing = false;
  o.TargetExisted = false;
  o.InPlace = false;
  o.TargetKnown = false;
  o.Left = Leftover::None;
  if (!SystemName(name, o.Given)) return ReportNumber(ERROR_FILENAME_EXCED_RANGE);
  // The file's own main stream is the file.
  DropMainStream(o.Given);
  // Only the run's output file is removed by the end clean-up; a state of
  // the caller's own is left to its caller.
  if (&o == &RunOutput && !CleanupAdded) {
    AddEndCleanup(RemoveRunsTemporary);
    CleanupAdded = true;
  }
  // Every open of a pipe's name is a connection: it is opened this once.
  if (IsPipeName(o.Given)) return OpenDirectly(o, output, true);
  if (!MakeFullName(o)) return ReportNumber(GetLastError());
  if (NamesStream(o.Target)) return OpenDirectly(o, output, false);

  HANDLE earlier = Sys.CreateFileW(o.Given, GENERIC_WRITE, ShareAll, nullptr, OPEN_EXISTING,
                                   FILE_ATTRIBUTE_NORMAL, nullptr);
  if (earlier == INVALID_HANDLE_VALUE) {
    // A missing path, a bad name, a folder, a file in use: the plain create
    // says what.
    if (GetLastError() != ERROR_FILE_NOT_FOUND) return OpenDirectly(o, output, false);
  } else {
    DWORD links = 0, attributes = 0;
    if (GetFileType(earlier) != FILE_TYPE_DISK) return DirectThrough(o, earlier, output);
    if (!IdentityOf(earlier, o.Identity, &links, &attributes)) {
      DWORD error = GetLastError();
      CloseHandle(earlier);
      return ReportNumber(error);
    }
    if (PlainCreateRefuses(attributes)) {
      CloseHandle(earlier);
      return ReportNumber(ERROR_ACCESS_DENIED);
    }
    o.Earlier = earlier;
    o.TargetExisted = true;
    o.InPlace = links > 1;
    // The file the name leads to, by the handle: the replacement acts there.
    DWORD n = Sys.GetFinalPathNameByHandleW(earlier, o.Target, DWORD(WideNameCapacity),
                                            FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    o.TargetKnown = n != 0 && n < WideNameCapacity;
    if (!o.TargetKnown) {
      // Where it cannot be found the file is rewritten through the handle.
      o.InPlace = true;
      if (!MakeFullName(o)) {
        DWORD error = GetLastError();
        CloseEarlier(o);
        return ReportNumber(error);
      }
    }
  }

  HANDLE h = OpenTemporary(o);
  if (h == INVALID_HANDLE_VALUE) {
    DWORD error = GetLastError();
    // A folder that takes no new file, while the file itself may be writable.
    if (error == ERROR_ACCESS_DENIED) {
      if (o.Earlier == INVALID_HANDLE_VALUE) return OpenDirectly(o, output, false);
      HANDLE direct = o.Earlier;
      o.Earlier = INVALID_HANDLE_VALUE;
      return DirectThrough(o, direct, output);
    }
    CloseEarlier(o);
    // The temporary file's create is counted as its writes are: a full
    // disk is 101.
    return WriteReportNumber(error);
  }
  if (!IdentityOf(h, o.TemporaryIdentity)) o.TemporaryIdentity = FileIdentity{0, 0, 0};
  o.File = h;
  o.Replacing = true;
  InterlockedExchange(&o.TemporaryLive, 1);
  output.File = FileOf(h);
  output.Replacing = true;
  return 0;
}

int BeginDirectOutput(OpenedOutput& output) {
  PendingOutput& o = StateOf(output);
  if (GetFileType(o.File) != FILE_TYPE_DISK) return 0;
  if (!Rewind(o.File) || !Sys.SetEndOfFile(o.File)) return WriteReportNumber(GetLastError());
  return 0;
}

int CommitOutput(OpenedOutput& output) {
  PendingOutput& o = StateOf(output);
  HANDLE h = o.File;
  o.File = INVALID_HANDLE_VALUE;
  if (!o.Replacing) return CloseHandle(h) ? 0 : WriteReportNumber(GetLastError());
  // The whole content on the storage before it takes the name: a full disk
  // found now still leaves the old file as it was.
  int failed = 0;
  if (!FlushFileBuffers(h)) failed = WriteReportNumber(GetLastError());
  if (failed == 0 && BreakRaised()) failed = FileInterrupted;
  if (failed != 0) {
    CloseHandle(h);
    CloseEarlier(o);
    AbandonTemporary(o);
    return failed;
  }
  Standing standing = o.TargetExisted ? StandingOfEarlier(o) : Standing::NameLost;
  if (o.TargetExisted && standing != Standing::NameLost && (o.InPlace || standing == Standing::Held)) {
    HANDLE earlier = o.Earlier;
    o.Earlier = INVALID_HANDLE_VALUE;
    return RewriteInPlace(o, earlier, h, true);
  }
  // The handles go before the names are moved: a file held open by this
  // process would keep its name from being taken.
  CloseEarlier(o);
  if (!CloseHandle(h)) {
    DWORD error = GetLastError();
    AbandonTemporary(o);
    return WriteReportNumber(error);
  }
  if (!o.TargetExisted) return PlaceNewFile(o);
  if (standing == Standing::Replaceable) return ReplaceEarlier(o);
  // The earlier file is no longer under its name: the new one takes the
  // name, as a new file would; without the file's final path there is no
  // name to give it, and nothing is reported done.
  if (!o.TargetKnown) {
    DropTemporary(o);
    return ReportNumber(ERROR_FILE_NOT_FOUND);
  }
  if (!KeepTemporary(o)) return FileInterrupted;
  return MoveOverName(o);
}

void RemoveUnfinishedOutput() { RemoveTemporary(RunOutput); }

void AbandonOutput(OpenedOutput& output) {
  PendingOutput& o = StateOf(output);
  if (o.File != INVALID_HANDLE_VALUE) CloseHandle(o.File);
  o.File = INVALID_HANDLE_VALUE;
  CloseEarlier(o);
  if (o.Replacing) AbandonTemporary(o);
  o.Replacing = false;
}

OutputLeftover LeftoverOf(const OpenedOutput& output) {
  const PendingOutput& o = StateOf(output);
  switch (o.Left) {
    case Leftover::Complete:
      return OutputLeftover{o.LeftPath, true};
    case Leftover::NotRemoved:
      return OutputLeftover{o.LeftPath, false};
    case Leftover::None:
      break;
  }
  return OutputLeftover{nullptr, false};
}
