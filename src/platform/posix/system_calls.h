// The POSIX room's seam to the system: every file operation of the room goes
// through this table, so a test can make "the rename fails with EXDEV" a
// one-line change.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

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
};

// The table in force; it starts with the real system calls.
extern SystemCalls Sys;

// The real system calls, for a test to restore.
extern const SystemCalls RealSystemCalls;
