// The location rule (see locator.h), and bimix_locate and bimix_line_span
// on it.
#include "library/locator.h"

#include <cstring>

#include "bimix.h"
#include "library/library_errors.h"
#include "statsfile/element_scan.h"

using element_bytes::CR;
using element_bytes::LF;

namespace {

// The first byte c in [from, end), or end.
const uint8_t* Find(const uint8_t* from, const uint8_t* end, uint8_t c) {
  const void* found = from < end ? memchr(from, c, size_t(end - from)) : nullptr;
  return found != nullptr ? static_cast<const uint8_t*>(found) : end;
}

}  // namespace

void Locator::Feed(const uint8_t* bytes, size_t length) {
  if (length == 0) return;
  // The line ends one by one, found by the C library's memchr (whole blocks
  // go past here as a file is read, and lines are few): every CR ends a
  // line, and every LF that does not directly follow a CR.
  const uint8_t* const end = bytes + length;
  const uint8_t* nextCR = Find(bytes, end, CR);
  const uint8_t* nextLF = Find(bytes, end, LF);
  const uint8_t* last = nullptr;  // the last line end
  for (;;) {
    const uint8_t* at = nextCR < nextLF ? nextCR : nextLF;
    if (at == end) break;
    if (*at == CR) {
      ++Line;
      nextCR = Find(at + 1, end, CR);
    } else {
      const bool pair = at == bytes ? AfterCR : at[-1] == CR;
      if (!pair) ++Line;
      nextLF = Find(at + 1, end, LF);
    }
    last = at;
  }
  Column = last != nullptr ? 1 + uint64_t(end - last - 1) : Column + length;
  AfterCR = end[-1] == CR;
  Fed += length;
}

void LocateInBytes(const uint8_t* bytes, size_t length, uint64_t offset, uint64_t& line, uint64_t& column) {
  Locator locator;
  locator.Feed(bytes, offset < length ? size_t(offset) : length);
  line = locator.Line;
  column = locator.Column;
}

extern "C" {

int bimix_locate(const void* bytes, size_t length, uint64_t offset, uint64_t* line, uint64_t* column) {
  return Guard(nullptr, [&]() -> int {
    if ((bytes == nullptr && length != 0) || line == nullptr || column == nullptr || offset == 0)
      return BIMIX_BAD_ARGUMENT;
    LocateInBytes(static_cast<const uint8_t*>(bytes), length, offset - 1, *line, *column);
    return BIMIX_OK;
  });
}

int bimix_line_span(const void* bytes, size_t length, uint64_t line, uint64_t* start, uint64_t* count) {
  return Guard(nullptr, [&]() -> int {
    if ((bytes == nullptr && length != 0) || start == nullptr || count == nullptr || line == 0) return BIMIX_BAD_ARGUMENT;
    const uint8_t* data = static_cast<const uint8_t*>(bytes);
    // The line's first byte: after the line - 1 line ends before it.
    size_t at = 0;
    for (uint64_t ends = 1; ends < line; ++ends) {
      while (at < length && data[at] != CR && data[at] != LF) ++at;
      if (at == length) return BIMIX_BAD_ARGUMENT;
      at += data[at] == CR && at + 1 < length && data[at + 1] == LF ? 2 : 1;
    }
    size_t end = at;
    while (end < length && data[end] != CR && data[end] != LF) ++end;
    *start = at + 1;
    *count = end - at;
    return BIMIX_OK;
  });
}

}  // extern "C"
