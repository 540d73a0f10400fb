// The location rule (see locator.h), and bimix_locate and bimix_line_span
// on it.
#include "library/locator.h"

#include "bimix.h"
#include "library/library_errors.h"
#include "statsfile/element_scan.h"

using element_bytes::CR;
using element_bytes::LF;

void Locator::Feed(const uint8_t* bytes, size_t length) {
  if (length == 0) return;
  // The line ends are counted over the whole piece (a loop the compiler
  // makes wide), and the column is taken from the last of them.
  uint64_t carriageReturns = 0, lineFeeds = 0, pairs = 0;
  for (size_t k = 0; k < length; ++k) {
    carriageReturns += bytes[k] == CR;
    lineFeeds += bytes[k] == LF;
  }
  for (size_t k = 1; k < length; ++k) pairs += bytes[k] == LF && bytes[k - 1] == CR;
  if (AfterCR && bytes[0] == LF) ++pairs;
  size_t after = length;  // the bytes up to and including the last line end
  while (after > 0 && bytes[after - 1] != CR && bytes[after - 1] != LF) --after;
  Line += carriageReturns + lineFeeds - pairs;
  Column = after > 0 ? 1 + (length - after) : Column + length;
  AfterCR = bytes[length - 1] == CR;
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
