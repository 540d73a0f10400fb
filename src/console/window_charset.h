// The two character sets the text window stands between: the file system's,
// UTF-8, in which the run writes its texts and opens its files, and the
// window's own 8-bit set, ISO-8859-1 (Latin-1), which the grid, the typed
// characters and the title hold.
//
// UTF-8 is decoded strictly: an overlong form, a surrogate, a code point above
// U+10FFFF or a cut sequence is not a character, and its first byte stands
// for itself.
#pragma once

#include <cstddef>
#include <cstdint>

// A decoded step of UTF-8 text.
struct Utf8Step {
  uint32_t CodePoint;  // the character, or the byte itself when !Valid
  size_t Length;       // bytes taken, at least 1
  bool Valid;
};

// Decodes the character at the start of text (count > 0).
Utf8Step DecodeUtf8(const uint8_t* text, size_t count);

// The Latin-1 character the window shows for one step: the character itself
// inside Latin-1, '?' outside it, the byte itself for an invalid byte.
uint8_t Latin1ForStep(const Utf8Step& step);

// Writes the UTF-8 form of count Latin-1 characters to out (room for
// 2 * count bytes); returns the number of bytes written.
size_t Utf8FromLatin1(const uint8_t* characters, size_t count, char* out);
