// The run's output file on POSIX (see files.h).  Which way a file is written:
//
//   a name that leads through the descriptor folders (/dev/fd, /proc/self/fd,
//   and so /dev/stdout), that ends in "/", or that names anything but a plain
//   file (a FIFO, a device, a socket, a folder): written directly, opened
//   just as a plain create opens it, with no temporary file; an earlier file
//   is cut to length zero only at the first block (BeginDirectOutput);
//
//   a plain file, or a name that names nothing yet: written to a new
//   temporary file "<folder>/.<name>.bimix-<pid>-<n>" beside it (no access
//   for group and others while it is written), which is given the final mode
//   (the earlier file's, or a new file's under the umask) and the earlier
//   file's owner and group, and is then renamed over the name;
//
//   an earlier file that a rename would change (another owner or group that
//   this user cannot give the new file, a mode it cannot give it, more than
//   one hard link), or that the rename cannot replace (a sticky folder, a
//   file that is a mount point): rewritten in place from the complete
//   temporary file, which is then removed;
//
//   a folder that takes no temporary file: the file is written in place
//   directly, as a plain create would write it.
//
// A symbolic link is followed, so the file it points to is replaced.  The
// commit point is the rename, or the opening of the file itself for a
// rewrite in place: a failure or a break before it leaves the earlier file as
// it was and no temporary file (also when a signal ends the process); a
// failure during a rewrite in place leaves the temporary file with the
// complete new content beside the file, for the user to recover.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>

#include "platform/break_event.h"
#include "platform/files.h"
#include "platform/posix/room.h"
#include "platform/posix/system_calls.h"

namespace {

constexpr int MaxLinkHops = 40;
constexpr long ProcFileSystem = 0x9fa0;  // the f_type of /proc
constexpr size_t PathCapacity = PATH_MAX + 64;

// The one output file of a run.
struct PendingOutput {
  int Fd;
  bool Replacing;  // written to TemporaryPath, put in place at the commit
  bool Existed;    // an earlier plain file was there
  struct stat Earlier;
  mode_t FinalMode;
  const char* Name;
  char TargetPath[PathCapacity];
  char TemporaryPath[PathCapacity];
  char Block[4096];
};

PendingOutput Output;

// The temporary file while it is unfinished, for removal when a signal ends
// the run.  Once a rewrite in place has begun it is complete and stays.
const char* volatile PendingTemporary = nullptr;

void RemovePendingTemporary() {
  const char* path = PendingTemporary;
  if (path != nullptr) {
    PendingTemporary = nullptr;
    unlink(path);
  }
}

bool CleanupRegistered = false;

int WriteErrorNumber(int error) { return error == ENOSPC || error == EDQUOT ? DiskFull : error; }

bool CopyPath(char* to, const char* from) {
  size_t length = strlen(from);
  if (length >= PathCapacity) return false;
  memcpy(to, from, length + 1);
  return true;
}

// A link in a folder of /proc (/proc/self/fd/1, and through /dev/fd every
// descriptor) stands for an open file, whatever its text says.
bool InDescriptorFolder(const char* path) {
  char folder[PathCapacity];
  const char* slash = strrchr(path, '/');
  if (slash == nullptr) return false;
  size_t length = slash == path ? 1 : size_t(slash - path);
  memcpy(folder, path, length);
  folder[length] = '\0';
  struct statfs system;
  return statfs(folder, &system) == 0 && long(system.f_type) == ProcFileSystem;
}

// Follows symbolic links from name to the path that a create would write.
// False when the name is to be written directly: a link that cannot be read
// or followed, a chain too long, a link that stands for an open descriptor.
bool ResolveLinks(const char* name, char* path) {
  if (!CopyPath(path, name)) return false;
  for (int hop = 0; hop < MaxLinkHops; ++hop) {
    struct stat info;
    if (lstat(path, &info) != 0 || !S_ISLNK(info.st_mode)) return true;
    if (InDescriptorFolder(path)) return false;
    char link[PathCapacity];
    ssize_t length = readlink(path, link, sizeof link - 1);
    if (length < 0) return false;
    link[length] = '\0';
    char joined[PathCapacity];
    const char* slash = strrchr(path, '/');
    if (link[0] == '/' || slash == nullptr) {
      if (!CopyPath(joined, link)) return false;
    } else {
      size_t folder = size_t(slash - path) + 1;
      if (folder + size_t(length) >= PathCapacity) return false;
      memcpy(joined, path, folder);
      memcpy(joined + folder, link, size_t(length) + 1);
    }
    memcpy(path, joined, strlen(joined) + 1);
  }
  return false;
}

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

// Makes "<folder>/.<name>.bimix-<pid>-<n>" beside target; false when too long.
bool MakeTemporaryPath(const char* target, unsigned attempt, char* out) {
  const char* slash = strrchr(target, '/');
  size_t folder = slash == nullptr ? 0 : size_t(slash - target) + 1;
  const char* base = target + folder;
  size_t baseLength = strlen(base);
  if (baseLength > 200) baseLength = 200;  // the temporary name must stay a legal name
  char suffix[48] = ".bimix-";
  size_t suffixLength = 7;
  suffixLength += FormatNumber((unsigned long)getpid(), suffix + suffixLength);
  suffix[suffixLength++] = '-';
  suffixLength += FormatNumber(attempt, suffix + suffixLength);
  if (folder + 1 + baseLength + suffixLength + 1 > PathCapacity) return false;
  size_t at = 0;
  memcpy(out, target, folder);
  at += folder;
  out[at++] = '.';
  memcpy(out + at, base, baseLength);
  at += baseLength;
  memcpy(out + at, suffix, suffixLength);
  at += suffixLength;
  out[at] = '\0';
  return true;
}

// Opens a new temporary file beside TargetPath, readable and writable by its
// owner alone, and notes it for the signal clean-up in the same step (the
// ending signals are held meanwhile); -1 (with errno) on failure.
int OpenTemporary() {
  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    if (!MakeTemporaryPath(Output.TargetPath, attempt, Output.TemporaryPath)) {
      errno = ENAMETOOLONG;
      return -1;
    }
    sigset_t previous;
    HoldEndingSignals(previous);
    int fd = Sys.Open(Output.TemporaryPath, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    int error = errno;
    if (fd >= 0) PendingTemporary = Output.TemporaryPath;
    ReleaseEndingSignals(previous);
    errno = error;
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

// An open that may wait (a FIFO waits for a reader): a break given meanwhile
// ends the wait.  The descriptor in fd, or the outcome.
int OpenWaiting(const char* name, int flags, int& fd) {
  for (;;) {
    fd = Sys.Open(name, flags, 0666);
    if (fd >= 0) return 0;
    if (errno != EINTR) return errno;
    if (BreakRaised()) return FileInterrupted;
  }
}

// Opened as a plain create opens a file, but an earlier plain file is cut to
// length zero only when the first block goes to it (BeginDirectOutput).
int OpenDirectly(OpenedOutput& output) {
  Output.Replacing = false;
  int fd;
  if (int outcome = OpenWaiting(Output.Name, O_WRONLY | O_CREAT | O_CLOEXEC, fd)) return outcome;
  Output.Fd = fd;
  output = OpenedOutput{SystemFile{fd}, false};
  return 0;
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

// Gives the complete temporary file the final mode and the earlier file's
// owner and group; false when it cannot have them or when the earlier file
// has further hard links, which a rename would split.
bool PrepareForRename() {
  bool same = true;
  struct stat now;
  if (Sys.Fstat(Output.Fd, &now) != 0) return false;
  if (Output.Existed) {
    if (Output.Earlier.st_nlink > 1) same = false;
    if ((now.st_uid != Output.Earlier.st_uid || now.st_gid != Output.Earlier.st_gid) &&
        Sys.Fchown(Output.Fd, Output.Earlier.st_uid, Output.Earlier.st_gid) != 0)
      same = false;
  }
  // After the owner: a change of owner clears the set-user and set-group bits.
  if (Sys.Fchmod(Output.Fd, Output.FinalMode) != 0 || Sys.Fstat(Output.Fd, &now) != 0) return false;
  if ((now.st_mode & 07777) != Output.FinalMode) same = false;
  if (Output.Existed && (now.st_uid != Output.Earlier.st_uid || now.st_gid != Output.Earlier.st_gid)) same = false;
  return same;
}

// The earlier file rewritten from the complete, closed temporary file.  The
// file's opening is the commit point; from there on the temporary file stays
// until the file holds the whole new content.
int RewriteInPlace(OpenedOutput& output) {
  int source = Sys.Open(Output.TemporaryPath, O_RDONLY | O_CLOEXEC, 0);
  if (source < 0) {
    int error = errno;
    AbandonOutput(output);
    return error;
  }
  if (BreakRaised()) {
    Sys.Close(source);
    AbandonOutput(output);
    return FileInterrupted;
  }
  int target;
  if (int outcome = OpenWaiting(Output.Name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, target)) {
    Sys.Close(source);
    AbandonOutput(output);
    return outcome;
  }
  PendingTemporary = nullptr;
  for (;;) {
    ssize_t n = Sys.Read(source, Output.Block, sizeof Output.Block);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) break;
    if (int outcome = WriteAllCommitted(target, Output.Block, size_t(n))) return outcome;
  }
  Sys.Close(source);
  if (Sys.Close(target) != 0 && errno != EINTR) return WriteErrorNumber(errno);
  Sys.Unlink(Output.TemporaryPath);
  return 0;
}

mode_t NewFileMode() {
  mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

}  // namespace

int CreateOutput(const char* name, OpenedOutput& output) {
  Output.Fd = -1;
  Output.Replacing = false;
  Output.Existed = false;
  Output.Name = name;
  if (!CleanupRegistered) {
    AddSignalCleanup(RemovePendingTemporary);
    CleanupRegistered = true;
  }

  // A name that ends in "/" names a folder: the plain create says so.
  if (name[strlen(name) - 1] == '/' || !ResolveLinks(name, Output.TargetPath)) return OpenDirectly(output);
  if (stat(Output.TargetPath, &Output.Earlier) == 0) {
    if (!S_ISREG(Output.Earlier.st_mode)) return OpenDirectly(output);
    Output.Existed = true;
  } else if (errno != ENOENT) {
    return OpenDirectly(output);
  }

  // A file that a plain create could not write (read-only for this user) is
  // refused as the create would refuse it, not replaced behind its back.
  if (Output.Existed && faccessat(AT_FDCWD, Output.TargetPath, W_OK, AT_EACCESS) != 0) return errno;

  Output.FinalMode = Output.Existed ? Output.Earlier.st_mode & 07777 : NewFileMode();
  int fd = OpenTemporary();
  // A folder that takes no new file: the plain create decides.
  if (fd < 0) return OpenDirectly(output);
  Output.Fd = fd;
  Output.Replacing = true;
  output = OpenedOutput{SystemFile{fd}, true};
  return 0;
}

int BeginDirectOutput(OpenedOutput&) {
  struct stat info;
  if (Sys.Fstat(Output.Fd, &info) == 0 && S_ISREG(info.st_mode) && Sys.Ftruncate(Output.Fd, 0) != 0)
    return WriteErrorNumber(errno);
  return 0;
}

int CommitOutput(OpenedOutput& output) {
  bool renameKeepsTheFile = !Output.Replacing || PrepareForRename();
  int fd = Output.Fd;
  Output.Fd = -1;
  if (Sys.Close(fd) != 0 && errno != EINTR) {
    int number = WriteErrorNumber(errno);
    AbandonOutput(output);
    return number;
  }
  if (!Output.Replacing) return 0;
  if (BreakRaised()) {
    AbandonOutput(output);
    return FileInterrupted;
  }
  if (renameKeepsTheFile && Sys.Rename(Output.TemporaryPath, Output.TargetPath) == 0) {
    PendingTemporary = nullptr;
    return 0;
  }
  return RewriteInPlace(output);
}

void AbandonOutput(OpenedOutput&) {
  if (Output.Fd >= 0) Sys.Close(Output.Fd);
  Output.Fd = -1;
  if (!Output.Replacing) return;
  Sys.Unlink(Output.TemporaryPath);
  PendingTemporary = nullptr;
}
