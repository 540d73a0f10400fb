// The POSIX room's seam to the system: every file operation of the room goes
// through this table, so a test can make "the rename fails with EXDEV" a
// one-line change, and every call that decides how the output file is
// replaced can be failed or watched by a test.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/vfs.h>

struct SystemCalls {
  int (*Open)(const char* path, int flags, mode_t mode);
  ssize_t (*Read)(int fd, void* buffer, size_t count);
  ssize_t (*Write)(int fd, const void* buffer, size_t count);
  int (*Close)(int fd);
  int (*Fstat)(int fd, struct stat* info);
  int (*Fchmod)(int fd, mode_t mode);
  int (*Rename)(const char* from, const char* to);
  int (*Unlink)(const char* path);
  int (*Fchown)(int fd, uid_t owner, gid_t group);
  int (*Ftruncate)(int fd, off_t length);
  // Relative to a folder's descriptor.
  int (*Openat)(int folder, const char* name, int flags, mode_t mode);
  int (*Fstatat)(int folder, const char* name, struct stat* info, int flags);
  int (*Renameat)(int fromFolder, const char* from, int toFolder, const char* to);
  int (*Unlinkat)(int folder, const char* name, int flags);
  ssize_t (*Readlink)(const char* path, char* buffer, size_t size);
  int (*Fstatfs)(int fd, struct statfs* info);
  int (*Fsync)(int fd);
  off_t (*Lseek)(int fd, off_t offset, int whence);
  // The names of the file's extended attributes (flistxattr).
  ssize_t (*Flistxattr)(int fd, char* names, size_t size);
  // The inode flags of a file or folder (the FS_IOC_GETFLAGS request).
  int (*GetInodeFlags)(int fd, int* flags);
  // A second descriptor of the same open file (closed on exec).
  int (*Dup)(int fd);
  // Room reserved for a file's bytes (fallocate).
  int (*Fallocate)(int fd, int mode, off_t offset, off_t length);
  // Bytes from the kernel's random source (getrandom, no flags).
  ssize_t (*Getrandom)(void* buffer, size_t count);
  // What the kernel tells of a file by its descriptor alone, its attribute
  // flags among it (statx with AT_EMPTY_PATH; works on an O_PATH descriptor).
  int (*Statx)(int fd, unsigned mask, struct statx* info);
  // Sets the inode flags of a file (the FS_IOC_SETFLAGS request).
  int (*SetInodeFlags)(int fd, const int* flags);
  // Removes one extended attribute (fremovexattr).
  int (*Fremovexattr)(int fd, const char* name);
  // The longest name a folder takes (fpathconf with _PC_NAME_MAX).
  long (*NameMax)(int folder);
  // Waits for an exclusive lock of the whole file that belongs to this open
  // file description (F_OFD_SETLKW); it goes with the description's last
  // descriptor.
  int (*LockWhole)(int fd);
};

// The table in force; it starts with the real system calls.
extern SystemCalls Sys;

// The real system calls, for a test to restore.
extern const SystemCalls RealSystemCalls;
