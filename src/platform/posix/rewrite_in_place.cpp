// The rewrite in place of an output file on POSIX (see output_state.h): the
// complete new content, flushed in the temporary file, is copied into the
// file through the descriptor that the first open gave, so that the file
// keeps everything a rename would change (its hard links, owner, ACL,
// attributes, flags, a mount over it).
//
// In order: the folder is flushed, so that the temporary file's name is on
// the disk too; the writers of this file take turns (an exclusive lock of
// the open file description, so other runs and other threads of this
// process that rewrite the same file wait for the end of this one's flush);
// a name that no longer leads to the opened file (another writer renamed a
// file over it, or it was removed) is renamed over instead, as the name is
// what the caller asked for; then, with the ending signals held until the
// file holds the whole content and the temporary file is gone, the room for
// the content is reserved (a full disk is found there, before the file's
// first byte changes), the content is copied from offset 0, the file is cut
// to the content's length and flushed, and the temporary file is removed.
//
// The first byte written is the commit point.  Before it, a failure or a
// break leaves the file as it was and no temporary file; after it, a failure
// leaves the file part-written (the new content's first part over the
// earlier one) and the complete temporary file beside it (Leftover::Complete).
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "platform/break_event.h"
#include "platform/files.h"
#include "platform/posix/output_state.h"
#include "platform/posix/room.h"
#include "platform/posix/system_calls.h"

namespace {

// A file system that has no such locks or cannot reserve room answers so.
bool NotOffered(int error) { return error == EOPNOTSUPP || error == ENOSYS || error == EINVAL || error == ENOLCK; }

// Waits for this file's other rewrites in place to end.  0 (also where the
// file system keeps no locks: the rewrite is then a plain write's), or the
// outcome: FileInterrupted for a break during the wait, or when the caller's
// hook says so.
int TakeTurn(PendingOutput& o) {
  for (;;) {
    if (Sys.LockWhole(o.Fd) == 0) return 0;
    if (errno == EINTR) {
      if (BreakRaised() || o.Hook.Interrupted()) return FileInterrupted;
      continue;
    }
    return NotOffered(errno) ? 0 : errno;
  }
}

// The name no longer leads to the opened file: it names another file, or
// nothing.  A name that cannot be looked up is taken as the file's.  Where
// the opened file's entry was not found (the temporary file is then in the
// name's folder, Entry the name's last part), the file has lost its name
// when no name leads to it any more: another writer renamed a file over it,
// or it was removed, between the open and the look-up of its folder.  Its
// bytes would go nowhere, and a reader that holds it would see them change;
// the name is taken instead, unless it is a symbolic link (which a plain
// create would follow, to a file that the open no longer knows).
bool NameLost(PendingOutput& o) {
  struct stat found;
  if (!o.EntryKnown) {
    struct stat file;
    if (Sys.Fstat(o.Fd, &file) != 0 || file.st_nlink != 0) return false;
    if (Sys.Fstatat(o.Folder, o.Entry, &found, AT_SYMLINK_NOFOLLOW) == 0) return !S_ISLNK(found.st_mode);
    return errno == ENOENT;
  }
  if (Sys.Fstatat(o.Folder, o.Entry, &found, AT_SYMLINK_NOFOLLOW) == 0) return !SameFile(found, o.Opened);
  return errno == ENOENT;
}

// The temporary file renamed over a name that no longer leads to the opened
// file, with the opened file's mode where it can be given.
int RenameOverLostName(PendingOutput& o) {
  Sys.Fchmod(o.Temporary, o.Opened.st_mode & 0777);
  if (int error = RenameOver(o)) {
    AbandonState(o);
    return error;
  }
  return FinishRename(o);
}

// Makes sure of the room for length bytes from offset 0 without changing the
// file's length or content: 0 where it is reserved or the file system
// cannot reserve, else the outcome (the file is still as it was).
int ReserveRoom(PendingOutput& o, off_t length) {
  if (length == 0) return 0;
  for (;;) {
    if (Sys.Fallocate(o.Fd, FALLOC_FL_KEEP_SIZE, 0, length) == 0) return 0;
    if (errno == EINTR) continue;
    return NotOffered(errno) ? 0 : WriteErrorNumber(errno);
  }
}

// Writes all of count bytes to fd after the commit point: an interrupted
// write goes on.  0, or the outcome of a failure.
int WriteAllCommitted(int fd, const char* bytes, size_t count) {
  size_t done = 0;
  while (done < count) {
    ssize_t n = Sys.Write(fd, bytes + done, count - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return WriteErrorNumber(errno);
    if (n == 0) return DiskFull;
    done += size_t(n);
  }
  return 0;
}

// The content copied into the file, the file cut to its length, flushed and
// closed: 0, or the outcome of the first failure.
int CopyIntoFile(PendingOutput& o, off_t length) {
  for (;;) {
    ssize_t n = Sys.Read(o.Temporary, o.Block, sizeof o.Block);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) break;
    if (int outcome = WriteAllCommitted(o.Fd, o.Block, size_t(n))) return outcome;
  }
  if (Sys.Ftruncate(o.Fd, length) != 0) return WriteErrorNumber(errno);
  if (Sys.Fsync(o.Fd) != 0) return WriteErrorNumber(errno);
  int fd = o.Fd;
  o.Fd = -1;
  if (Sys.Close(fd) != 0 && errno != EINTR) return WriteErrorNumber(errno);
  return 0;
}

}  // namespace

int RewriteInPlace(PendingOutput& o) {
  struct stat content;
  int before = 0;
  if (Sys.Fstat(o.Temporary, &content) != 0 || Sys.Lseek(o.Temporary, 0, SEEK_SET) != 0 ||
      Sys.Lseek(o.Fd, 0, SEEK_SET) != 0)
    before = errno;
  if (before == 0) before = FlushFolder(o);
  if (before == 0) before = TakeTurn(o);
  if (before != 0) {
    AbandonState(o);
    return before;
  }
  if (NameLost(o)) return RenameOverLostName(o);

  sigset_t previous;
  HoldEndingSignals(previous);
  // From here the temporary file stays should the process end: it holds
  // the content that the file may already have in part.
  o.TemporaryPending = 0;
  o.CreatedPending = 0;
  int outcome = ReserveRoom(o, content.st_size);
  if (outcome != 0) {
    AbandonState(o);
    ReleaseEndingSignals(previous);
    return outcome;
  }
  outcome = CopyIntoFile(o, content.st_size);
  if (outcome == 0) {
    RemoveTemporary(o);
  } else {
    KeepCompleteTemporary(o);
  }
  CloseAll(o);
  ReleaseEndingSignals(previous);
  return outcome;
}
