// The lead bytes of UTF-8: how many continuation bytes each announces, the
// bits of the code point it carries, and the smallest code point of each
// length.  The key decoder, the Windows room's name conversion and the
// window's character set all read UTF-8 by this one table.
#pragma once

#include <cstdint>

// 1 for C2-DF, 2 for E0-EF, 3 for F0-F4; 0 for an ASCII byte, a continuation
// byte, and the bytes that never start a well-formed character (C0, C1,
// F5-FF).
inline int Utf8ContinuationCount(uint8_t lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 1;
  if (lead >= 0xE0 && lead <= 0xEF) return 2;
  if (lead >= 0xF0 && lead <= 0xF4) return 3;
  return 0;
}

// The code point's bits in a lead byte that announces continuations (1-3).
inline uint32_t Utf8LeadBits(uint8_t lead, int continuations) { return lead & (0x3Fu >> continuations); }

// The smallest code point written with continuations (1-3) continuation
// bytes; anything below is an overlong form.
inline uint32_t Utf8SmallestOfLength(int continuations) {
  return continuations == 1 ? 0x80 : continuations == 2 ? 0x800 : 0x10000;
}
