// The cuts between records (see record_cut.h).
#include "table/record_cut.h"

#include <cstring>

namespace {

constexpr uint64_t EachByte(uint8_t byte) { return 0x0101010101010101ULL * byte; }

// The bytes of chunk equal to 0x22, each as its high bit.
inline uint64_t QuoteBytes(uint64_t chunk) {
  const uint64_t x = chunk ^ EachByte('"');
  // A byte of x is zero exactly when its high bit here is set (no borrow
  // between bytes: the low seven bits are added apart from the top one).
  return ~(((x & EachByte(0x7F)) + EachByte(0x7F)) | x) & EachByte(0x80);
}

}  // namespace

bool OddQuotes(const uint8_t* bytes, size_t length) {
  // Only the count's parity is wanted: the quote bits of every chunk,
  // folded by exclusive or, hold it in the parity of their own count.
  uint64_t folded = 0;
  size_t k = 0;
  for (; k + 8 <= length; k += 8) {
    uint64_t chunk;
    memcpy(&chunk, bytes + k, 8);
    folded ^= QuoteBytes(chunk);
  }
  bool odd = (__builtin_popcountll(folded) & 1) != 0;
  for (; k < length; ++k) odd = odd != (bytes[k] == '"');
  return odd;
}

size_t LastRecordEnd(const uint8_t* bytes, size_t length, bool oddAtEnd) {
  bool odd = oddAtEnd;
  for (size_t k = length; k-- > 0;) {
    const uint8_t byte = bytes[k];
    if (byte == '"') {
      odd = !odd;
    } else if (!odd && (byte == '\n' || (byte == '\r' && k + 1 < length && bytes[k + 1] != '\n'))) {
      return k + 1;
    }
  }
  return 0;
}
