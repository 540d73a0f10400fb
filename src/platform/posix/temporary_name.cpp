// The temporary file's name and its making (see temporary_name.h).
#include "platform/posix/temporary_name.h"

#include <fcntl.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "platform/posix/output_state.h"
#include "platform/posix/room.h"
#include "platform/posix/system_calls.h"

namespace {

constexpr char Prefix[] = ".bimix-";
constexpr size_t PrefixLength = sizeof Prefix - 1;
constexpr unsigned Attempts = 100;

// 32 letters and digits, none that reads as another: 5 bits a character.
constexpr char Digits[] = "0123456789abcdefghjkmnpqrstvwxyz";

// RandomPartLength characters from the kernel's random source (60 bits);
// false with errno when it gives none.
bool RandomPart(char* out) {
  uint8_t bytes[8];
  size_t got = 0;
  while (got < sizeof bytes) {
    ssize_t n = Sys.Getrandom(bytes + got, sizeof bytes - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;
      return false;
    }
    got += size_t(n);
  }
  uint64_t bits = 0;
  for (uint8_t byte : bytes) bits = bits << 8 | byte;
  for (size_t i = 0; i < RandomPartLength; ++i, bits >>= 5) out[i] = Digits[bits & 31];
  return true;
}

// The folder's own limit on a name, within what the state holds.
size_t NameLimit(PendingOutput& o) {
  long limit = Sys.NameMax(o.Folder);
  if (limit <= 0 || size_t(limit) > NameCapacity - 1) return NameCapacity - 1;
  return size_t(limit);
}

}  // namespace

bool FormTemporaryName(const char* entry, size_t limit, const char* random, char* out) {
  const size_t fixed = 1 + PrefixLength + RandomPartLength;
  if (limit < fixed) return false;
  size_t kept = strlen(entry);
  if (kept > limit - fixed) {
    kept = limit - fixed;
    // A UTF-8 sequence is kept whole or dropped whole.
    while (kept > 0 && (uint8_t(entry[kept]) & 0xC0) == 0x80) --kept;
  }
  out[0] = '.';
  memcpy(out + 1, entry, kept);
  memcpy(out + 1 + kept, Prefix, PrefixLength);
  memcpy(out + 1 + kept + PrefixLength, random, RandomPartLength);
  out[fixed + kept] = '\0';
  return true;
}

int OpenTemporary(PendingOutput& o) {
  const size_t limit = NameLimit(o);
  for (unsigned attempt = 0; attempt < Attempts; ++attempt) {
    char random[RandomPartLength];
    if (!RandomPart(random)) return -1;
    if (!FormTemporaryName(o.Entry, limit, random, o.TemporaryName)) {
      errno = ENAMETOOLONG;
      return -1;
    }
    sigset_t previous;
    HoldEndingSignals(previous);
    int fd = Sys.Openat(o.Folder, o.TemporaryName, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    int error = errno;
    if (fd >= 0) o.TemporaryPending = 1;
    ReleaseEndingSignals(previous);
    errno = error;
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}
