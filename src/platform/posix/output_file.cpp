// The run's output file on POSIX (see files.h).  The name is opened once, as
// a plain create opens it (O_CREAT, but an existing file is not cut yet), so
// the kernel alone decides whether it may be written: its permission bits,
// ACLs, read-only mounts, and the protections of links and files in sticky
// folders.  A refused open stops with the kernel's error number and changes
// nothing.  Every later step acts on that descriptor, on the descriptor of
// the file's folder, or on names relative to it; no name is resolved twice.
//
// Which way the opened file is written:
//
//   anything but a plain file (a FIFO, a device), a name that leads through
//   the descriptor folders (/dev/fd, /proc/self/fd, and so /dev/stdout), or
//   a plain file in a folder that takes no temporary file (read-only; too
//   short a limit on names for any temporary name; append-only, so that one
//   could never be removed): written directly through the descriptor, an
//   earlier file cut to length zero only at the first block
//   (BeginDirectOutput; where the caller gave the whole length, its room is
//   reserved there instead and the file cut to its new length at the
//   commit) and flushed to the disk at the commit;
//
//   a plain file, or a name that named nothing (the open then made it,
//   empty): written to a new temporary file ".<name>.bimix-<random>" in the
//   file's folder (temporary_name.h; no access for group and others while it
//   is written), flushed, given the file's mode, owner, group, extended
//   attributes (none) and inode flags, renamed over the file's name in that
//   folder, and the folder flushed;
//
//   a file that the rename would change in a way a plain create does not
//   (more than one hard link; an owner, group or mode this user cannot give
//   the new file; the set-user-ID or set-group-ID bit, which a write by this
//   process clears or keeps as the kernel decides; an ACL or any extended
//   attribute; inode flags the new file cannot be given), a file the rename
//   cannot replace (a sticky folder, a mount point), or one whose folder
//   entry cannot be found again: rewritten in place from the complete
//   temporary file (rewrite_in_place.cpp).
//
// The commit point is the rename, or the first byte written into the file
// for a rewrite in place: a failure or a break before it leaves the earlier
// file as it was and no temporary file (also when a signal ends the
// process); from the instant the file may change, the temporary file with
// the complete new content stays until the file holds it, for the user to
// recover (LeftoverOf names it after a failure).
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <cstdlib>
#include <new>

#include "platform/break_event.h"
#include "platform/files.h"
#include "platform/posix/attribute_match.h"
#include "platform/posix/output_state.h"
#include "platform/posix/room.h"
#include "platform/posix/system_calls.h"
#include "platform/posix/temporary_name.h"

constexpr long ProcFileSystem = 0x9fa0;  // the f_type of /proc

// From the C library's allocator: the C++ run-time's operator new would bring
// its exceptions (and their start-up) into every program that links the room.
PendingOutput* NewPendingOutput() {
  void* memory = malloc(sizeof(PendingOutput));
  return memory == nullptr ? nullptr : new (memory) PendingOutput();
}

void FreePendingOutput(PendingOutput* state) {
  if (state == nullptr) return;
  state->~PendingOutput();
  free(state);
}

int WriteErrorNumber(int error) { return error == ENOSPC || error == EDQUOT ? DiskFull : error; }

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

void CloseIfOpen(int& fd) {
  if (fd >= 0) Sys.Close(fd);
  fd = -1;
}

void CloseAll(PendingOutput& o) {
  CloseIfOpen(o.Temporary);
  CloseIfOpen(o.Fd);
  CloseIfOpen(o.Folder);
}

bool EntryIsOpenedFile(PendingOutput& o, struct stat& found) {
  return o.Folder >= 0 && Sys.Fstatat(o.Folder, o.Entry, &found, AT_SYMLINK_NOFOLLOW) == 0 &&
         SameFile(found, o.Opened);
}

namespace {

// The temporary file's path as the user would name it: its folder as the
// output found it (none for the current one), then its name.
void NoteLeftover(PendingOutput& o, Leftover left) {
  o.Left = left;
  size_t at = 0;
  if (strcmp(o.FolderPath, ".") != 0) {
    at = strlen(o.FolderPath);
    memcpy(o.LeftPath, o.FolderPath, at);
    if (at > 0 && o.LeftPath[at - 1] != '/') o.LeftPath[at++] = '/';
  }
  memcpy(o.LeftPath + at, o.TemporaryName, strlen(o.TemporaryName) + 1);
}

// The empty file that the first open made is removed (before the commit
// point) while it is still under its name.
void RemoveCreatedFile(PendingOutput& o) {
  if (!o.Created || !o.EntryKnown) return;
  o.CreatedPending = 0;
  struct stat found;
  if (EntryIsOpenedFile(o, found) && found.st_size == 0) Sys.Unlinkat(o.Folder, o.Entry, 0);
  o.Created = false;
}

}  // namespace

void RemoveTemporary(PendingOutput& o) {
  o.TemporaryPending = 0;
  struct stat found;
  if (o.Folder < 0 || Sys.Fstatat(o.Folder, o.TemporaryName, &found, AT_SYMLINK_NOFOLLOW) != 0) return;
  // A name that is no longer this run's file is left to whoever put it there.
  if (!SameFile(found, o.TemporaryInfo)) return;
  if (Sys.Unlinkat(o.Folder, o.TemporaryName, 0) != 0 && errno != ENOENT) NoteLeftover(o, Leftover::NotRemoved);
}

void KeepCompleteTemporary(PendingOutput& o) { NoteLeftover(o, Leftover::Complete); }

void AbandonState(PendingOutput& o) {
  if (o.Replacing && o.Temporary >= 0) RemoveTemporary(o);
  RemoveCreatedFile(o);
  CloseAll(o);
  o.Replacing = false;
}

int FlushFolder(PendingOutput& o) {
  // A file system that cannot flush a folder (EINVAL) has nothing to flush.
  if (!o.FolderFlushed || Sys.Fsync(o.Folder) == 0 || errno == EINVAL) return 0;
  return WriteErrorNumber(errno);
}

int RenameOver(PendingOutput& o) {
  sigset_t previous;
  HoldEndingSignals(previous);
  int error = Sys.Renameat(o.Folder, o.TemporaryName, o.Folder, o.Entry) == 0 ? 0 : errno;
  if (error == 0) {
    o.TemporaryPending = 0;
    o.CreatedPending = 0;
  }
  ReleaseEndingSignals(previous);
  return error;
}

int FinishRename(PendingOutput& o) {
  int outcome = 0;
  if (Sys.Close(o.Temporary) != 0 && errno != EINTR) outcome = WriteErrorNumber(errno);
  o.Temporary = -1;
  if (Sys.Close(o.Fd) != 0 && errno != EINTR && outcome == 0) outcome = WriteErrorNumber(errno);
  o.Fd = -1;
  int flushed = FlushFolder(o);
  if (outcome == 0) outcome = flushed;
  CloseAll(o);
  return outcome;
}

namespace {

// The run's output file: the one that the signal clean-up knows.
PendingOutput RunOutput;

PendingOutput& StateOf(const OpenedOutput& output) { return output.State != nullptr ? *output.State : RunOutput; }

// The file that the first open made is removed only while its entry in
// Folder is still that file and it is still empty (nothing of anyone else's
// goes with it).
bool EntryIsMadeFile(PendingOutput& o, const char* name, const struct stat& file) {
  struct stat info;
  return fstatat(o.Folder, name, &info, AT_SYMLINK_NOFOLLOW) == 0 && info.st_dev == file.st_dev &&
         info.st_ino == file.st_ino && info.st_size == 0;
}

// Async-signal-safe: the real calls, not the table.
void RemovePendingFiles(PendingOutput& o) {
  if (o.TemporaryPending) {
    o.TemporaryPending = 0;
    unlinkat(o.Folder, o.TemporaryName, 0);
  }
  if (o.CreatedPending) {
    o.CreatedPending = 0;
    if (EntryIsMadeFile(o, o.Entry, o.Opened)) unlinkat(o.Folder, o.Entry, 0);
  }
}

void RemoveRunsPendingFiles() { RemovePendingFiles(RunOutput); }

bool CleanupRegistered = false;

// The platform floor stands below runtime's int_text, so it keeps this small
// decimal writer of its own for the temporary file's name.
size_t FormatNumber(unsigned long value, char* out) {
  char digits[24];
  size_t count = 0;
  do {
    digits[count++] = char('0' + value % 10);
    value /= 10;
  } while (value != 0);
  for (size_t i = 0; i < count; ++i) out[i] = digits[count - 1 - i];
  return count;
}

// Whether an open that a signal interrupted gives up: a break does, and so
// does the caller's hook when it says so; otherwise it is made again.
bool OpenGivesUp(const InterruptHook& hook) { return BreakRaised() || hook.Interrupted(); }

// An open that may wait (a FIFO waits for a reader): a break given meanwhile,
// or the hook, ends the wait.  The descriptor in fd, or the outcome.
int OpenWaiting(const char* name, int flags, const InterruptHook& hook, int& fd) {
  for (;;) {
    fd = Sys.Open(name, flags, 0666);
    if (fd >= 0) return 0;
    if (errno != EINTR) return errno;
    if (OpenGivesUp(hook)) return FileInterrupted;
  }
}

// Splits path into FolderPath and Entry; false when the last part is longer
// than any name may be.
bool SplitPath(PendingOutput& o, const char* path) {
  const char* slash = strrchr(path, '/');
  const char* entry = slash == nullptr ? path : slash + 1;
  size_t entryLength = strlen(entry);
  if (entryLength >= NameCapacity) return false;
  size_t folderLength = slash == nullptr ? 0 : slash == path ? 1 : size_t(slash - path);
  if (folderLength >= PathCapacity) return false;
  if (folderLength == 0) {
    o.FolderPath[0] = '.';
    o.FolderPath[1] = '\0';
  } else {
    memcpy(o.FolderPath, path, folderLength);
    o.FolderPath[folderLength] = '\0';
  }
  memcpy(o.Entry, entry, entryLength + 1);
  return true;
}

// Opens FolderPath: for reading where it can be (so that it can be flushed),
// else only as a place to name files in.
void OpenFolder(PendingOutput& o) {
  o.FolderFlushed = true;
  o.Folder = Sys.Open(o.FolderPath, O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
  if (o.Folder < 0) {
    o.FolderFlushed = false;
    o.Folder = Sys.Open(o.FolderPath, O_PATH | O_DIRECTORY | O_CLOEXEC, 0);
  }
}

// A link named as the output that leads to one of the standard streams'
// files (/dev/stdout) stands for that open stream.
bool IsStandardStreamFile(PendingOutput& o) {
  for (int fd = 0; fd <= 2; ++fd) {
    struct stat info;
    if (Sys.Fstat(fd, &info) == 0 && SameFile(info, o.Opened)) return true;
  }
  return false;
}

// Finds the opened file's folder from its descriptor: the name the kernel
// keeps for it (its /proc/self/fd link), split, the folder opened, and its
// entry checked to be the opened file.
void FindFolderOfDescriptor(PendingOutput& o) {
  char link[40] = "/proc/self/fd/";
  link[14 + FormatNumber((unsigned long)o.Fd, link + 14)] = '\0';
  char path[PathCapacity];
  ssize_t length = Sys.Readlink(link, path, sizeof path);
  if (length <= 0 || size_t(length) >= sizeof path || path[0] != '/') return;
  path[length] = '\0';
  if (!SplitPath(o, path)) return;
  OpenFolder(o);
  struct stat found;
  o.EntryKnown = EntryIsOpenedFile(o, found);
}

// How the opened plain file is written.
enum class Way { Directly, Replaced };

// Looks up the opened file's folder and entry; Directly for a name that
// stands for an open descriptor.
Way FindFolder(PendingOutput& o, const char* name) {
  if (o.Folder < 0) {
    if (!SplitPath(o, name)) return Way::Directly;
    OpenFolder(o);
  }
  struct statfs system;
  if (o.Folder >= 0 && Sys.Fstatfs(o.Folder, &system) == 0 && long(system.f_type) == ProcFileSystem)
    return Way::Directly;
  struct stat found = {};
  if (o.EntryKnown || EntryIsOpenedFile(o, found)) {
    o.EntryKnown = true;
    return Way::Replaced;
  }
  if (S_ISLNK(found.st_mode) && IsStandardStreamFile(o)) return Way::Directly;
  // A link, or a name that changed since the open (a file made by the open
  // then stays: it can no longer be told apart by its name).
  o.CreatedPending = 0;
  o.Created = false;
  CloseIfOpen(o.Folder);
  FindFolderOfDescriptor(o);
  return Way::Replaced;
}

// The name's folder, where the temporary file goes when the file's own
// folder cannot be found: the content is then copied into the file.
void UseNamesFolder(PendingOutput& o, const char* name) {
  CloseIfOpen(o.Folder);
  o.EntryKnown = false;
  if (SplitPath(o, name)) OpenFolder(o);
}

// A folder whose entries cannot be removed (append-only, chattr +a) would
// keep every temporary file.  The flag is read with statx, which needs no
// access to the folder's content.
bool FolderIsAppendOnly(PendingOutput& o) {
  struct statx info;
  return Sys.Statx(o.Folder, 0, &info) == 0 && (info.stx_attributes_mask & STATX_ATTR_APPEND) != 0 &&
         (info.stx_attributes & STATX_ATTR_APPEND) != 0;
}

// Written through the held descriptor, as a plain create writes it.
int WriteDirectly(PendingOutput& o, OpenedOutput& output) {
  o.Replacing = false;
  output.File = SystemFile{o.Fd};
  output.Replacing = false;
  return 0;
}

// The plain file opened and its folder found: a temporary file beside it.
int BeginReplacing(PendingOutput& o, const char* name, OpenedOutput& output) {
  if (!o.EntryKnown) UseNamesFolder(o, name);
  o.InPlace = !o.EntryKnown;
  if (o.Folder < 0 || FolderIsAppendOnly(o)) return WriteDirectly(o, output);
  int fd = OpenTemporary(o);
  if (fd < 0) {
    int error = errno;
    // A folder that refuses this user a new file, or whose names are too
    // short for any temporary one: the plain create decided.
    if (error == EACCES || error == EPERM || error == EROFS || error == ENAMETOOLONG) return WriteDirectly(o, output);
    RemoveCreatedFile(o);
    CloseAll(o);
    return WriteErrorNumber(error);
  }
  o.Temporary = fd;
  if (Sys.Fstat(fd, &o.TemporaryInfo) != 0) {
    // Just made by this open (O_EXCL), so it goes by its name.
    int error = errno;
    o.TemporaryPending = 0;
    Sys.Unlinkat(o.Folder, o.TemporaryName, 0);
    o.Temporary = -1;
    Sys.Close(fd);
    AbandonState(o);
    return error;
  }
  o.Replacing = true;
  output.File = SystemFile{fd};
  output.Replacing = true;
  return 0;
}

// Gives the complete temporary file the file's mode, owner, group, extended
// attributes and inode flags; false when the rename would leave anything
// different from what a plain create's write leaves (see the top of this
// file).
bool PrepareForRename(PendingOutput& o) {
  struct stat file;
  if (Sys.Fstat(o.Fd, &file) != 0) return false;
  if (file.st_nlink > 1 || (file.st_mode & (S_ISUID | S_ISGID)) != 0) return false;
  if (!MatchAttributes(o.Fd, o.Temporary)) return false;
  struct stat now;
  if (Sys.Fstat(o.Temporary, &now) != 0) return false;
  if ((now.st_uid != file.st_uid || now.st_gid != file.st_gid) &&
      Sys.Fchown(o.Temporary, file.st_uid, file.st_gid) != 0)
    return false;
  const mode_t mode = file.st_mode & 07777;
  if (Sys.Fchmod(o.Temporary, mode) != 0 || Sys.Fstat(o.Temporary, &now) != 0) return false;
  return (now.st_mode & 07777) == mode && now.st_uid == file.st_uid && now.st_gid == file.st_gid;
}

// The first open of the name, as a plain create opens it: O_EXCL first, so
// that a file this open makes is known as made here (and removed again if
// the run fails before its commit point), then without it, which follows a
// link and opens an existing file (a FIFO waits for its reader, until a
// break or the hook ends the wait).
int OpenAsCreated(PendingOutput& o, const char* name, const InterruptHook& hook) {
  for (;;) {
    sigset_t previous;
    HoldEndingSignals(previous);
    int fd = Sys.Open(name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    int error = errno;
    bool known = false;
    if (fd >= 0) {
      o.Fd = fd;
      o.Created = true;
      known = Sys.Fstat(fd, &o.Opened) == 0;
      if (!known) error = errno;
      struct stat found;
      if (known && SplitPath(o, name)) {
        OpenFolder(o);
        o.EntryKnown = EntryIsOpenedFile(o, found);
        if (o.EntryKnown) o.CreatedPending = 1;
      }
    }
    ReleaseEndingSignals(previous);
    if (fd >= 0) return known ? 0 : error;
    if (error == EINTR) {
      if (OpenGivesUp(hook)) return FileInterrupted;
      continue;
    }
    if (error != EEXIST) return error;
    // The name is there; a link that leads to nothing yet has the open below
    // make the file at its end, which is then this run's own to take away
    // again.  The ending signals are held from that open until the file is
    // noted (the open of a new file does not wait).
    struct stat probe;
    const bool leadsNowhere = Sys.Fstatat(AT_FDCWD, name, &probe, 0) != 0 && errno == ENOENT;
    if (leadsNowhere) HoldEndingSignals(previous);
    int outcome = OpenWaiting(name, O_WRONLY | O_CREAT | O_CLOEXEC, hook, fd);
    if (outcome == 0) {
      o.Fd = fd;
      outcome = Sys.Fstat(fd, &o.Opened) == 0 ? 0 : errno;
    }
    if (outcome == 0 && leadsNowhere && S_ISREG(o.Opened.st_mode) && o.Opened.st_size == 0) {
      FindFolderOfDescriptor(o);
      if (o.EntryKnown) {
        o.Created = true;
        o.CreatedPending = 1;
      }
    }
    if (leadsNowhere) ReleaseEndingSignals(previous);
    return outcome;
  }
}

}  // namespace

int CreateOutput(const char* name, OpenedOutput& output) {
  PendingOutput& o = StateOf(output);
  o.Fd = -1;
  o.Temporary = -1;
  o.Folder = -1;
  o.FolderFlushed = false;
  o.Replacing = false;
  o.InPlace = false;
  o.EntryKnown = false;
  o.Created = false;
  o.CutAtCommit = false;
  o.Left = Leftover::None;
  o.Hook = output.Hook;
  o.FolderPath[0] = '\0';
  o.TemporaryName[0] = '\0';
  // Only the run's output file is removed by the signal clean-up; a state of
  // the caller's own is left to its caller.
  if (&o == &RunOutput && !CleanupRegistered) {
    AddSignalCleanup(RemoveRunsPendingFiles);
    CleanupRegistered = true;
  }

  // A name that ends in "/" names a folder: the plain create says so.
  if (name[strlen(name) - 1] == '/') {
    if (int outcome = OpenWaiting(name, O_WRONLY | O_CREAT | O_CLOEXEC, output.Hook, o.Fd)) return outcome;
    if (Sys.Fstat(o.Fd, &o.Opened) != 0) o.Opened = {};
    return WriteDirectly(o, output);
  }
  if (int outcome = OpenAsCreated(o, name, output.Hook)) {
    CloseAll(o);
    return outcome;
  }
  if (!S_ISREG(o.Opened.st_mode)) return WriteDirectly(o, output);
  switch (FindFolder(o, name)) {
    case Way::Directly:
      return WriteDirectly(o, output);
    case Way::Replaced:
      break;
  }
  return BeginReplacing(o, name, output);
}

int BeginDirectOutput(OpenedOutput& output) {
  PendingOutput& o = StateOf(output);
  // From here the file is the new content's, whatever it holds.
  o.CreatedPending = 0;
  o.Created = false;
  struct stat info;
  if (Sys.Fstat(o.Fd, &info) != 0 || !S_ISREG(info.st_mode)) return 0;
  if (output.Length > 0) {
    // Where the whole length is known, its room is made sure of before the
    // file changes: the file is then written from its start and cut to its
    // new length at the commit.
    for (;;) {
      if (Sys.Fallocate(o.Fd, FALLOC_FL_KEEP_SIZE, 0, off_t(output.Length)) == 0) {
        o.CutAtCommit = true;
        return 0;
      }
      if (errno != EINTR) break;
    }
    if (errno != EOPNOTSUPP && errno != ENOSYS && errno != EINVAL) return WriteErrorNumber(errno);
  }
  if (Sys.Ftruncate(o.Fd, 0) != 0) return WriteErrorNumber(errno);
  return 0;
}

int CommitOutput(OpenedOutput& output) {
  PendingOutput& o = StateOf(output);
  if (!o.Replacing) {
    // A plain file written directly is cut to what was written where its
    // room was reserved, and flushed to the disk before it counts as written.
    int outcome = 0;
    if (o.CutAtCommit) {
      off_t end = Sys.Lseek(o.Fd, 0, SEEK_CUR);
      if (end < 0 || Sys.Ftruncate(o.Fd, end) != 0) outcome = WriteErrorNumber(errno);
    }
    if (outcome == 0 && S_ISREG(o.Opened.st_mode) && Sys.Fsync(o.Fd) != 0) outcome = WriteErrorNumber(errno);
    int fd = o.Fd;
    o.Fd = -1;
    if (Sys.Close(fd) != 0 && errno != EINTR && outcome == 0) outcome = WriteErrorNumber(errno);
    CloseAll(o);
    return outcome;
  }
  // The complete new content reaches the disk before it takes the file's place.
  if (Sys.Fsync(o.Temporary) != 0) {
    int number = WriteErrorNumber(errno);
    AbandonState(o);
    return number;
  }
  // Its close is checked before the commit point; a second descriptor keeps
  // the content at hand for a rewrite in place.
  int copy = Sys.Dup(o.Temporary);
  if (copy < 0) {
    int error = errno;
    AbandonState(o);
    return error;
  }
  int closed = Sys.Close(o.Temporary);
  o.Temporary = copy;
  if (closed != 0 && errno != EINTR) {
    int number = WriteErrorNumber(errno);
    AbandonState(o);
    return number;
  }
  if (BreakRaised()) {
    AbandonState(o);
    return FileInterrupted;
  }
  // A rename that cannot be made (a mount point, another user's file in a
  // sticky folder) leaves the file to be rewritten in place.
  if (!o.InPlace && PrepareForRename(o) && RenameOver(o) == 0) return FinishRename(o);
  return RewriteInPlace(o);
}

void RemoveUnfinishedOutput() {
  sigset_t previous;
  HoldEndingSignals(previous);
  RemovePendingFiles(RunOutput);
  ReleaseEndingSignals(previous);
}

void AbandonOutput(OpenedOutput& output) { AbandonState(StateOf(output)); }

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
