// The byte rules by which a statistics file yields its elements, over the one
// input of every reader (text_input.h):
//
//   13 (CR)         a line end for the element check, with one 10 (LF)
//                   directly after it belonging to it; a separator while a
//                   number is looked for
//   26 (Ctrl-Z)     the end of the data, never consumed; the physical end of
//                   the file acts the same
//   0..32 else      separators (blank, tab, a lone LF, other control bytes)
//   33..255         number bytes: a token is a run of them, at most 64 long
//
// A source of bytes (the one input, text_input.h) offers PeekByteOf(source),
// the next byte or -1 at the end of its bytes (the physical end, or a failed
// read or a break, which the source holds), and TakeByteOf(source), which
// consumes it; the scans within a block read its Block, Position and Length.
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
bool ElementFollows(Source& input) {
  using namespace element_bytes;
  if (PeekByteOf(input) == CR) {
    TakeByteOf(input);
    if (PeekByteOf(input) == LF) TakeByteOf(input);
  }
  const int next = PeekByteOf(input);
  return !(next == CR || next == EndOfData || next < 0);
}

// Skips the separators before an element, across lines; false when the data
// end before a number byte (the element is missing).
template <class Source>
bool SkipSeparators(Source& input) {
  using namespace element_bytes;
  int next = PeekByteOf(input);
  while (next >= 0 && next <= 32 && next != EndOfData) {
    TakeByteOf(input);
    next = PeekByteOf(input);
  }
  return !(next < 0 || next == EndOfData);
}

// Takes the token that begins at the next byte (a number byte): at most
// MaxTokenLength bytes, the byte that ends it left unread.  Gives its length.
template <class Source>
size_t TakeToken(Source& input, uint8_t* token) {
  size_t length = 0;
  int next = PeekByteOf(input);
  while (length < MaxTokenLength && next > 32) {
    token[length++] = uint8_t(next);
    TakeByteOf(input);
    next = PeekByteOf(input);
  }
  return length;
}

// The byte that follows a block's data (Block[Length]): the end of the data,
// so that every scan within the block stops there as it would at the end,
// and a scan that reaches it hands over to the byte rules above, which refill.
constexpr uint8_t BlockEndByte = element_bytes::EndOfData;

// The element check and the separators before the next element, all within
// the data in the block, as ElementFollows and SkipSeparators take them: the
// place where its token begins, or null when any of it needs a refill or
// meets the end of the data.  Consumes nothing.
template <class Source>
__attribute__((always_inline)) inline const uint8_t* ElementInBlock(const Source& input) {
  using namespace element_bytes;
  const uint8_t* at = input.Block + input.Position;  // Block[Length] is BlockEndByte
  if (*at == CR) {
    ++at;
    if (*at == LF) ++at;
  }
  // An empty line or the end (13 or 26), tested as one: both lie below 32.
  constexpr uint32_t EmptyLineOrEnd = (uint32_t(1) << CR) | (uint32_t(1) << EndOfData);
  if (*at < 32 && ((EmptyLineOrEnd >> *at) & 1) != 0) return nullptr;
  while (*at <= 32) {
    if (*at == EndOfData) return nullptr;
    ++at;
  }
  return at;
}

// The length of the token that begins at `token` in the block, as TakeToken
// takes it; 0 when it may go on in the next block.
template <class Source>
size_t TokenInBlock(const Source& input, const uint8_t* token) {
  const uint8_t* const end = input.Block + input.Length;
  const uint8_t* at = token;
  while (*at > 32 && size_t(at - token) < MaxTokenLength) ++at;
  return at == end ? 0 : size_t(at - token);
}
