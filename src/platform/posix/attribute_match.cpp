// The temporary file given the earlier file's extended attributes and inode
// flags (see attribute_match.h).
#include "platform/posix/attribute_match.h"

#include <linux/fs.h>

#include <cerrno>
#include <cstring>

#include "platform/posix/system_calls.h"

namespace {

// The flags a user sets on a file (chattr) that a rename would not carry:
// secure deletion, undeletion, compression, synchronous updates, no dump,
// no access times, data journalling, no tail merging, no copy on write, no
// compression.  Append-only and immutable files are never opened for
// writing, and the rest are the file system's own.
constexpr int CarriedFlags = FS_SECRM_FL | FS_UNRM_FL | FS_COMPR_FL | FS_SYNC_FL | FS_NODUMP_FL | FS_NOATIME_FL |
                             FS_JOURNAL_DATA_FL | FS_NOTAIL_FL | FS_NOCOW_FL | FS_NOCOMP_FL;

// A file system that keeps no such thing answers so.
bool NotKept(int error) { return error == ENOTSUP || error == ENOTTY || error == EINVAL || error == ENOSYS; }

// The names of fd's extended attributes into names (size bytes); their
// length, 0 where the file system keeps none, -1 on a failure.
ssize_t AttributeNames(int fd, char* names, size_t size) {
  ssize_t length = Sys.Flistxattr(fd, names, size);
  if (length < 0 && NotKept(errno)) return 0;
  return length;
}

// The temporary file rid of every extended attribute it was given (the
// folder's default ACL, a label): false when one stays.
bool RemoveAttributes(int temporary) {
  char names[4096];
  for (int pass = 0; pass < 4; ++pass) {
    ssize_t length = AttributeNames(temporary, names, sizeof names);
    if (length == 0) return true;
    if (length < 0) return false;
    for (ssize_t at = 0; at < length; at += ssize_t(strlen(names + at)) + 1) {
      if (Sys.Fremovexattr(temporary, names + at) != 0 && errno != ENODATA) return false;
    }
  }
  return false;
}

bool MatchFlags(int file, int temporary) {
  int wanted = 0, now = 0;
  if (Sys.GetInodeFlags(file, &wanted) != 0) {
    // Where the file system keeps no flags, the temporary file has none either.
    if (!NotKept(errno)) return false;
    return Sys.GetInodeFlags(temporary, &now) != 0 && NotKept(errno);
  }
  if (Sys.GetInodeFlags(temporary, &now) != 0) return false;
  if ((now & CarriedFlags) == (wanted & CarriedFlags)) return true;
  const int given = (now & ~CarriedFlags) | (wanted & CarriedFlags);
  return Sys.SetInodeFlags(temporary, &given) == 0 && Sys.GetInodeFlags(temporary, &now) == 0 &&
         (now & CarriedFlags) == (wanted & CarriedFlags);
}

}  // namespace

bool MatchAttributes(int file, int temporary) {
  if (AttributeNames(file, nullptr, 0) != 0) return false;
  return RemoveAttributes(temporary) && MatchFlags(file, temporary);
}
