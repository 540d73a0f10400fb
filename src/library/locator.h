// The location rule of every message: the line as an editor shows it (CR LF,
// a lone CR and a lone LF each end a line), the column counted in bytes from
// 1, and the byte offset counted from 1.  A locator is fed a file's bytes
// from its start, in pieces of any size; its line and column are those of
// the next byte.  bimix_locate and every error's place come from here.
#pragma once

#include <cstddef>
#include <cstdint>

struct Locator {
  uint64_t Line = 1;
  uint64_t Column = 1;
  uint64_t Fed = 0;      // the bytes fed so far
  bool AfterCR = false;  // the last byte fed was a CR (an LF next belongs to it)

  void Feed(const uint8_t* bytes, size_t length);
};

// The line and column of the byte at the 0-based offset in bytes[0..length)
// (past the end: after the last byte).
void LocateInBytes(const uint8_t* bytes, size_t length, uint64_t offset, uint64_t& line, uint64_t& column);
