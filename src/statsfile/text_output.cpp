// The output text file and its safe replacement (see text_output.h).
#include "statsfile/text_output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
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

// The temporary file being written, for removal when a signal ends the run.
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

// Ends the run with number, removing an unfinished temporary file first.
[[noreturn]] void Fail(TextOutput& file, int number) {
  if (file.Replacing) {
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

// Follows symbolic links from name to the path that a create would write.
// False (with errno) when a link cannot be read or the chain is too long.
bool ResolveLinks(const char* name, char* path) {
  if (!CopyPath(path, name)) {
    errno = ENAMETOOLONG;
    return false;
  }
  for (int hop = 0; hop < MaxLinkHops; ++hop) {
    struct stat info;
    if (lstat(path, &info) != 0 || !S_ISLNK(info.st_mode)) return true;
    char link[OutputPathCapacity];
    ssize_t length = readlink(path, link, sizeof link - 1);
    if (length < 0) return false;
    link[length] = '\0';
    char joined[OutputPathCapacity];
    const char* slash = strrchr(path, '/');
    if (link[0] == '/' || slash == nullptr) {
      if (!CopyPath(joined, link)) return errno = ENAMETOOLONG, false;
    } else {
      size_t folder = size_t(slash - path) + 1;
      if (folder + size_t(length) >= OutputPathCapacity) return errno = ENAMETOOLONG, false;
      memcpy(joined, path, folder);
      memcpy(joined + folder, link, size_t(length) + 1);
    }
    memcpy(path, joined, strlen(joined) + 1);
  }
  errno = ELOOP;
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

// Opens a new temporary file beside TargetPath; -1 (with errno) on failure.
int OpenTemporary(TextOutput& file) {
  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    if (!MakeTemporaryPath(file.TargetPath, attempt, file.TemporaryPath)) {
      errno = ENAMETOOLONG;
      return -1;
    }
    int fd = Sys.Open(file.TemporaryPath, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

// A FIFO's opening waits for a reader and a write to it may wait too: a break
// given meanwhile ends the run as a break.
void OpenDirectly(TextOutput& file, const char* name) {
  file.Replacing = false;
  int fd = OpenActingOnBreak(name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) RunStop(errno);
  file.Fd = fd;
}

void FlushBlock(TextOutput& file) {
  size_t done = 0;
  while (done < file.Used) {
    ssize_t n = Sys.Write(file.Fd, file.Block + done, file.Used - done);
    if (n < 0 && errno == EINTR) {
      if (BreakPending()) Fail(file, BreakStop);
      continue;
    }
    if (n < 0) Fail(file, WriteErrorNumber(errno));
    if (n == 0) Fail(file, DiskWriteError);
    done += size_t(n);
  }
  file.Used = 0;
}

}  // namespace

void CreateTextOutput(TextOutput& file, const char* name) {
  file.Fd = -1;
  file.Used = 0;
  file.Replacing = false;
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

  struct stat existing;
  bool exists = false;
  if (ResolveLinks(name, file.TargetPath)) {
    if (stat(file.TargetPath, &existing) == 0) {
      exists = true;
      if (!S_ISREG(existing.st_mode)) return OpenDirectly(file, name);
    } else if (errno != ENOENT) {
      return OpenDirectly(file, name);
    }
  } else {
    return OpenDirectly(file, name);
  }

  // A file that a plain create could not write (read-only for this user) is
  // refused as the create would refuse it, not replaced behind its back.
  if (exists && faccessat(AT_FDCWD, file.TargetPath, W_OK, AT_EACCESS) != 0) RunStop(errno);

  int fd = OpenTemporary(file);
  if (fd < 0) {
    // A folder that takes no new file, while the file itself may be writable:
    // write it in place, as a plain create would.
    if (errno == EACCES || errno == EPERM || errno == EROFS) return OpenDirectly(file, name);
    RunStop(errno);
  }
  file.Fd = fd;
  file.Replacing = true;
  PendingTemporary = file.TemporaryPath;
  // The permission bits of the file being replaced; failing to keep them is
  // no reason to lose the run's result.
  if (exists) Sys.Fchmod(fd, existing.st_mode & 07777);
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
  int fd = file.Fd;
  file.Fd = -1;
  if (Sys.Close(fd) != 0 && errno != EINTR) Fail(file, WriteErrorNumber(errno));
  if (file.Replacing) {
    if (Sys.Rename(file.TemporaryPath, file.TargetPath) != 0) Fail(file, errno);
    PendingTemporary = nullptr;
  }
}
