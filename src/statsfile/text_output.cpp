// The output text file and its safe replacement (see text_output.h).
#include "statsfile/text_output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

#include "runtime/break_signal.h"
#include "runtime/fatal_signals.h"
#include "runtime/int_text.h"
#include "runtime/standard_streams.h"
#include "runtime/stop.h"
#include "runtime/system_calls.h"

namespace {

constexpr int DiskWriteError = 101;
constexpr int MaxLinkHops = 40;
constexpr long ProcFileSystem = 0x9fa0;  // the f_type of /proc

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

// Fail's number for a break: the run ends as a break, not with a report.
constexpr int BreakStop = -1;

// Ends the run with number; before the commit point an unfinished temporary
// file is removed first.
[[noreturn]] void Fail(TextOutput& file, int number) {
  if (file.Replacing && !file.Committed) {
    if (file.Fd >= 0) Sys.Close(file.Fd);
    file.Fd = -1;
    Sys.Unlink(file.TemporaryPath);
    PendingTemporary = nullptr;
  }
  if (number == BreakStop) ActOnBreak();
  RunStop(number);
}

int WriteErrorNumber(int error) { return error == ENOSPC || error == EDQUOT ? DiskWriteError : error; }

bool CopyPath(char* to, const char* from) {
  size_t length = strlen(from);
  if (length >= OutputPathCapacity) return false;
  memcpy(to, from, length + 1);
  return true;
}

// A link in a folder of /proc (/proc/self/fd/1, and through /dev/fd every
// descriptor) stands for an open file, whatever its text says.
bool InDescriptorFolder(const char* path) {
  char folder[OutputPathCapacity];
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
    char link[OutputPathCapacity];
    ssize_t length = readlink(path, link, sizeof link - 1);
    if (length < 0) return false;
    link[length] = '\0';
    char joined[OutputPathCapacity];
    const char* slash = strrchr(path, '/');
    if (link[0] == '/' || slash == nullptr) {
      if (!CopyPath(joined, link)) return false;
    } else {
      size_t folder = size_t(slash - path) + 1;
      if (folder + size_t(length) >= OutputPathCapacity) return false;
      memcpy(joined, path, folder);
      memcpy(joined + folder, link, size_t(length) + 1);
    }
    memcpy(path, joined, strlen(joined) + 1);
  }
  return false;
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
  suffixLength += FormatDecimal(getpid(), suffix + suffixLength);
  suffix[suffixLength++] = '-';
  suffixLength += FormatDecimal(attempt, suffix + suffixLength);
  if (folder + 1 + baseLength + suffixLength + 1 > OutputPathCapacity) return false;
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
int OpenTemporary(TextOutput& file) {
  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    if (!MakeTemporaryPath(file.TargetPath, attempt, file.TemporaryPath)) {
      errno = ENAMETOOLONG;
      return -1;
    }
    sigset_t previous;
    HoldEndingSignals(previous);
    int fd = Sys.Open(file.TemporaryPath, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    int error = errno;
    if (fd >= 0) PendingTemporary = file.TemporaryPath;
    ReleaseEndingSignals(previous);
    errno = error;
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

// Opened as a plain create opens a file, but an earlier plain file is cut to
// length zero only when the first block goes to it.  A FIFO's opening waits
// for a reader and a write to it may wait too: a break given meanwhile ends
// the run as a break.
void OpenDirectly(TextOutput& file, const char* name) {
  file.Replacing = false;
  int fd = OpenActingOnBreak(name, O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) RunStop(errno);
  file.Fd = fd;
}

void WriteAllTo(TextOutput& file, int fd, const uint8_t* bytes, size_t count) {
  size_t done = 0;
  while (done < count) {
    ssize_t n = Sys.Write(fd, bytes + done, count - done);
    if (n < 0 && errno == EINTR) {
      if (!file.Committed && BreakPending()) Fail(file, BreakStop);
      continue;
    }
    if (n < 0) Fail(file, WriteErrorNumber(errno));
    if (n == 0) Fail(file, DiskWriteError);
    done += size_t(n);
  }
}

// The commit point of a direct write: a break given before it ends the run
// with the file untouched; a plain file is cut to length zero here.
void CommitDirectWrite(TextOutput& file) {
  if (BreakPending()) Fail(file, BreakStop);
  struct stat info;
  if (!file.Standard && Sys.Fstat(file.Fd, &info) == 0 && S_ISREG(info.st_mode) && Sys.Ftruncate(file.Fd, 0) != 0)
    Fail(file, WriteErrorNumber(errno));
  file.Committed = true;
}

void FlushBlock(TextOutput& file) {
  if (!file.Replacing && !file.Committed) CommitDirectWrite(file);
  if (file.Replacing && BreakPending()) Fail(file, BreakStop);
  WriteAllTo(file, file.Fd, file.Block, file.Used);
  file.Used = 0;
}

// Gives the complete temporary file the final mode and the earlier file's
// owner and group; false when it cannot have them or when the earlier file
// has further hard links, which a rename would split.
bool PrepareForRename(TextOutput& file) {
  bool same = true;
  struct stat now;
  if (Sys.Fstat(file.Fd, &now) != 0) return false;
  if (file.Existed) {
    if (file.Earlier.st_nlink > 1) same = false;
    if ((now.st_uid != file.Earlier.st_uid || now.st_gid != file.Earlier.st_gid) &&
        Sys.Fchown(file.Fd, file.Earlier.st_uid, file.Earlier.st_gid) != 0)
      same = false;
  }
  // After the owner: a change of owner clears the set-user and set-group bits.
  if (Sys.Fchmod(file.Fd, file.FinalMode) != 0 || Sys.Fstat(file.Fd, &now) != 0) return false;
  if ((now.st_mode & 07777) != file.FinalMode) same = false;
  if (file.Existed && (now.st_uid != file.Earlier.st_uid || now.st_gid != file.Earlier.st_gid)) same = false;
  return same;
}

// The earlier file rewritten from the complete, closed temporary file.  The
// file's opening is the commit point; from there on the temporary file stays
// until the file holds the whole new content.
void RewriteInPlace(TextOutput& file) {
  int source = Sys.Open(file.TemporaryPath, O_RDONLY | O_CLOEXEC, 0);
  if (source < 0) Fail(file, errno);
  if (BreakPending()) {
    Sys.Close(source);
    Fail(file, BreakStop);
  }
  int target = OpenActingOnBreak(file.Name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (target < 0) {
    int error = errno;
    Sys.Close(source);
    Fail(file, error);
  }
  file.Committed = true;
  PendingTemporary = nullptr;
  for (;;) {
    ssize_t n = Sys.Read(source, file.Block, OutputBlockSize);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) RunStop(errno);
    if (n == 0) break;
    WriteAllTo(file, target, file.Block, size_t(n));
  }
  Sys.Close(source);
  if (Sys.Close(target) != 0 && errno != EINTR) RunStop(WriteErrorNumber(errno));
  Sys.Unlink(file.TemporaryPath);
}

mode_t NewFileMode() {
  mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

}  // namespace

void CreateTextOutput(TextOutput& file, const char* name) {
  file.Fd = -1;
  file.Used = 0;
  file.Replacing = false;
  file.Committed = false;
  file.Existed = false;
  file.Name = name;
  file.Standard = name[0] == '\0';
  if (file.Standard) {
    if (StandardStreamClosed(STDOUT_FILENO)) RunStop(EBADF);
    file.Fd = STDOUT_FILENO;
    return;
  }
  if (!CleanupRegistered) {
    AddSignalCleanup(RemovePendingTemporary);
    CleanupRegistered = true;
  }

  // A name that ends in "/" names a folder: the plain create says so.
  if (name[strlen(name) - 1] == '/' || !ResolveLinks(name, file.TargetPath)) return OpenDirectly(file, name);
  if (stat(file.TargetPath, &file.Earlier) == 0) {
    if (!S_ISREG(file.Earlier.st_mode)) return OpenDirectly(file, name);
    file.Existed = true;
  } else if (errno != ENOENT) {
    return OpenDirectly(file, name);
  }

  // A file that a plain create could not write (read-only for this user) is
  // refused as the create would refuse it, not replaced behind its back.
  if (file.Existed && faccessat(AT_FDCWD, file.TargetPath, W_OK, AT_EACCESS) != 0) RunStop(errno);

  file.FinalMode = file.Existed ? file.Earlier.st_mode & 07777 : NewFileMode();
  int fd = OpenTemporary(file);
  // A folder that takes no new file: the plain create decides.
  if (fd < 0) return OpenDirectly(file, name);
  file.Fd = fd;
  file.Replacing = true;
}

void WriteOutputBytes(TextOutput& file, const char* bytes, size_t count) {
  while (count > 0) {
    size_t room = OutputBlockSize - file.Used;
    size_t take = count < room ? count : room;
    memcpy(file.Block + file.Used, bytes, take);
    file.Used += take;
    bytes += take;
    count -= take;
    if (file.Used == OutputBlockSize) FlushBlock(file);
  }
}

void CloseTextOutput(TextOutput& file) {
  FlushBlock(file);
  if (file.Standard) return;
  bool renameKeepsTheFile = !file.Replacing || PrepareForRename(file);
  int fd = file.Fd;
  file.Fd = -1;
  if (Sys.Close(fd) != 0 && errno != EINTR) Fail(file, WriteErrorNumber(errno));
  if (!file.Replacing) return;
  if (BreakPending()) Fail(file, BreakStop);
  if (renameKeepsTheFile && Sys.Rename(file.TemporaryPath, file.TargetPath) == 0) {
    file.Committed = true;
    PendingTemporary = nullptr;
    return;
  }
  RewriteInPlace(file);
}
