// The byte rules by which a statistics file yields its elements, for any
// forward byte source: the read stage's files and bimix-pool's inputs.
//
//   13 (CR)         a line end for the element check, with one 10 (LF)
//                   directly after it belonging to it; a separator while a
//                   number is looked for
//   26 (Ctrl-Z)     the end of the data, never consumed; the physical end of
//                   the file acts the same
//   0..32 else      separators (blank, tab, a lone LF, other control bytes)
//   33..255         number bytes: a token is a run of them, at most 64 long
//
// A source offers PeekByteOf(source), the next byte or -1 at the physical
// end (the byte stays unread), and TakeByteOf(source), which consumes it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "statsfile/number_syntax.h"

namespace element_bytes {
constexpr int CR = 13;
constexpr int LF = 10;
constexpr int EndOfData = 26;
}  // namespace element_bytes

// The element check, made before every element: a line end there is skipped;
// then an empty line (13), 26 or the end means the file holds no further
// element (false).
template <class Source>
bool ElementFollows(Source& source) {
  using namespace element_bytes;
  if (PeekByteOf(source) == CR) {
    TakeByteOf(source);
    if (PeekByteOf(source) == LF) TakeByteOf(source);
  }
  const int next = PeekByteOf(source);
  return !(next == CR || next == EndOfData || next < 0);
}

// Skips the separators before an element, across lines; false when the data
// end before a number byte (the element is missing).
template <class Source>
bool SkipSeparators(Source& source) {
  using namespace element_bytes;
  int next = PeekByteOf(source);
  while (next >= 0 && next <= 32 && next != EndOfData) {
    TakeByteOf(source);
    next = PeekByteOf(source);
  }
  return !(next < 0 || next == EndOfData);
}

// Takes the token that begins at the next byte (a number byte): at most
// MaxTokenLength bytes, the byte that ends it left unread.  Gives its length.
template <class Source>
size_t TakeToken(Source& source, uint8_t* token) {
  size_t length = 0;
  int next = PeekByteOf(source);
  while (length < MaxTokenLength && next > 32) {
    token[length++] = uint8_t(next);
    TakeByteOf(source);
    next = PeekByteOf(source);
  }
  return length;
}
