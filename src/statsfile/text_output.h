// The output text file of a run, written front to back through a block buffer.
//
// Which way a file is written:
//
//   a name that leads through the descriptor folders (/dev/fd, /proc/self/fd,
//   and so /dev/stdout), that ends in "/", or that names anything but a plain
//   file (a FIFO, a device, a socket, a folder), and the empty name
//   (standard output): written directly, opened just as a plain create opens
//   it, with no temporary file;
//
//   a plain file, or a name that names nothing yet: written to a new
//   temporary file beside it (no access for group and others while it is
//   written), which is given the final mode (the earlier file's, or a new
//   file's under the umask) and the earlier file's owner and group, and is
//   then renamed over the name;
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
// commit point is the rename, or the first byte written to the file itself
// (an earlier file is cut to length zero only then): a failure or a break
// before it leaves the earlier file as it was and no temporary file; a
// failure during a rewrite in place leaves the temporary file with the
// complete new content beside the file, for the user to recover.
//
// Failures stop the run: 101 when the storage takes fewer bytes than it was
// handed (a full disk), else the system's error number.
#pragma once

#include <sys/stat.h>

#include <climits>
#include <cstddef>
#include <cstdint>

constexpr size_t OutputBlockSize = 4096;
constexpr size_t OutputPathCapacity = PATH_MAX + 64;

struct TextOutput {
  int Fd;
  bool Standard;   // standard output: never closed here
  bool Replacing;  // written to TemporaryPath, put in place at the close
  bool Committed;  // the file itself has been changed
  bool Existed;    // an earlier plain file was there
  struct stat Earlier;
  mode_t FinalMode;
  size_t Used;
  const char* Name;
  char TargetPath[OutputPathCapacity];
  char TemporaryPath[OutputPathCapacity];
  uint8_t Block[OutputBlockSize];
};

// Creates the output file for name (the empty name: standard output).
void CreateTextOutput(TextOutput& file, const char* name);

// Hands bytes to the file (through the block buffer).
void WriteOutputBytes(TextOutput& file, const char* bytes, size_t count);

// Writes what is left, closes the file and, when replacing, puts it in place.
void CloseTextOutput(TextOutput& file);
