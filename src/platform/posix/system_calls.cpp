// The real system calls behind the seam (see system_calls.h).
#include "platform/posix/system_calls.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstdio>

namespace {
// open, openat, ioctl and fcntl are variadic, so their addresses don't fit the table's
// fixed-parameter pointers; these wrappers do.
int OpenFile(const char* path, int flags, mode_t mode) { return open(path, flags, mode); }
int OpenAt(int folder, const char* name, int flags, mode_t mode) { return openat(folder, name, flags, mode); }
int InodeFlags(int fd, int* flags) { return ioctl(fd, FS_IOC_GETFLAGS, flags); }
// Sets close-on-exec in the same call, which plain dup would leave clear.
int Duplicate(int fd) { return fcntl(fd, F_DUPFD_CLOEXEC, 0); }
}  // namespace

// Filled by position, so keep the order of the struct's fields: close, fsync and Duplicate share
// one type, and swapping them would still compile.
const SystemCalls RealSystemCalls = {OpenFile, read,     write,    close,    fstat,     fchmod,      rename,
                                     unlink,   fchown,   ftruncate, OpenAt,  fstatat,   renameat,    unlinkat,
                                     readlink, fstatfs,  fsync,    lseek,    flistxattr, InodeFlags, Duplicate};

SystemCalls Sys = RealSystemCalls;
