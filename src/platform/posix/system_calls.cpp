// The real system calls behind the seam (see system_calls.h).
#include "platform/posix/system_calls.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/random.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstdio>

namespace {
int OpenFile(const char* path, int flags, mode_t mode) { return open(path, flags, mode); }
int OpenAt(int folder, const char* name, int flags, mode_t mode) { return openat(folder, name, flags, mode); }
int InodeFlags(int fd, int* flags) { return ioctl(fd, FS_IOC_GETFLAGS, flags); }
int Duplicate(int fd) { return fcntl(fd, F_DUPFD_CLOEXEC, 0); }
int Reserve(int fd, int mode, off_t offset, off_t length) { return fallocate(fd, mode, offset, length); }
ssize_t Random(void* buffer, size_t count) { return getrandom(buffer, count, 0); }
int StatxOf(int fd, unsigned mask, struct statx* info) { return statx(fd, "", AT_EMPTY_PATH, mask, info); }
int SetFlags(int fd, const int* flags) { return ioctl(fd, FS_IOC_SETFLAGS, flags); }
long NameMaxOf(int folder) { return fpathconf(folder, _PC_NAME_MAX); }
int Lock(int fd) {
  struct flock lock = {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = 0;
  lock.l_len = 0;  // to the end, however far the file grows
  return fcntl(fd, F_OFD_SETLKW, &lock);
}
}  // namespace

const SystemCalls RealSystemCalls = {OpenFile, read,     write,    close,    fstat,     fchmod,      rename,
                                     unlink,   fchown,   ftruncate, OpenAt,  fstatat,   renameat,    unlinkat,
                                     readlink, fstatfs,  fsync,    lseek,    flistxattr, InodeFlags, Duplicate,
                                     Reserve,  Random,   StatxOf,  SetFlags, fremovexattr, NameMaxOf, Lock};

SystemCalls Sys = RealSystemCalls;
