// Conversion between UTF-8 and the window's Latin-1 (see window_charset.h).
#include "console/window_charset.h"

#include "platform/utf8.h"

namespace {

bool IsContinuation(uint8_t byte) { return (byte & 0xC0) == 0x80; }

Utf8Step InvalidByte(uint8_t byte) { return Utf8Step{byte, 1, false}; }

}  // namespace

// A rejected sequence takes only one byte, so decoding can resume at the next: in E2 82 41 the E2
// fails alone and the 41 is still read as 'A'.
Utf8Step DecodeUtf8(const uint8_t* text, size_t count) {
  const uint8_t lead = text[0];
  if (lead < 0x80) return Utf8Step{lead, 1, true};

  // The length a lead byte announces, and the smallest code point that needs
  // it (anything below is an overlong form).
  const int continuations = Utf8ContinuationCount(lead);
  if (continuations == 0) return InvalidByte(lead);
  const size_t length = size_t(continuations) + 1;
  uint32_t value = Utf8LeadBits(lead, continuations);
  const uint32_t smallest = Utf8SmallestOfLength(continuations);
  // Must come before the loop, which would otherwise read past count.
  if (count < length) return InvalidByte(lead);
  for (size_t i = 1; i < length; ++i) {
    if (!IsContinuation(text[i])) return InvalidByte(lead);
    value = (value << 6) | (text[i] & 0x3F);
  }
  if (value < smallest || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return InvalidByte(lead);
  return Utf8Step{value, length, true};
}

uint8_t Latin1ForStep(const Utf8Step& step) {
  // InvalidByte keeps the raw byte in CodePoint, so this cast loses nothing.
  if (!step.Valid) return uint8_t(step.CodePoint);
  return step.CodePoint <= 0xFF ? uint8_t(step.CodePoint) : uint8_t('?');
}

size_t Utf8FromLatin1(const uint8_t* characters, size_t count, char* out) {
  size_t used = 0;
  for (size_t i = 0; i < count; ++i) {
    const uint8_t c = characters[i];
    if (c < 0x80) {
      out[used++] = char(c);
    } else {
      // For c from 80 to FF, c >> 6 is 2 or 3, so two bytes suffice: E9 becomes C3 A9.
      out[used++] = char(0xC0 | (c >> 6));
      out[used++] = char(0x80 | (c & 0x3F));
    }
  }
  // No terminator is written; a caller that needs a C string adds it at this index.
  return used;
}
