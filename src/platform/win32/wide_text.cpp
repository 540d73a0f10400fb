// UTF-8 and UTF-16 for the Windows room (see wide_text.h).
#include "platform/win32/wide_text.h"

#include <windows.h>

#include <cwchar>

#include "platform/utf8.h"

namespace {

constexpr size_t ClassicPathLimit = 259;

// Decodes one character of text at i (length bytes in all): its code point
// and its byte count.  A cut character at the end gives count 0.
uint32_t DecodeAt(const uint8_t* text, size_t length, size_t i, size_t& count) {
  uint8_t lead = text[i];
  const int need = Utf8ContinuationCount(lead);
  if (need == 0) {
    count = 1;
    return lead;
  }
  uint32_t c = Utf8LeadBits(lead, need);
  for (size_t k = 1; k <= size_t(need); ++k) {
    if (i + k >= length) {
      count = 0;  // cut at the end
      return 0;
    }
    uint8_t next = text[i + k];
    if ((next & 0xC0) != 0x80) {
      count = 1;
      return lead;
    }
    c = (c << 6) | (next & 0x3F);
  }
  // Lone surrogates are kept: a name of the system may hold them.
  if (c < Utf8SmallestOfLength(need) || c > 0x10FFFF) {
    count = 1;
    return lead;
  }
  count = size_t(need) + 1;
  return c;
}

}  // namespace

size_t EncodeUtf8(uint32_t c, uint8_t* out) {
  if (c < 0x80) {
    out[0] = uint8_t(c);
    return 1;
  }
  if (c < 0x800) {
    out[0] = uint8_t(0xC0 | (c >> 6));
    out[1] = uint8_t(0x80 | (c & 0x3F));
    return 2;
  }
  if (c < 0x10000) {
    out[0] = uint8_t(0xE0 | (c >> 12));
    out[1] = uint8_t(0x80 | ((c >> 6) & 0x3F));
    out[2] = uint8_t(0x80 | (c & 0x3F));
    return 3;
  }
  out[0] = uint8_t(0xF0 | (c >> 18));
  out[1] = uint8_t(0x80 | ((c >> 12) & 0x3F));
  out[2] = uint8_t(0x80 | ((c >> 6) & 0x3F));
  out[3] = uint8_t(0x80 | (c & 0x3F));
  return 4;
}

bool WidenText(const char* text, size_t length, wchar_t* out, size_t capacity, size_t* units, size_t* used,
               bool keepCut) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(text);
  size_t at = 0, i = 0;
  while (i < length) {
    size_t count;
    uint32_t c = DecodeAt(bytes, length, i, count);
    if (count == 0) {
      if (keepCut) break;
      c = bytes[i];
      count = 1;
    }
    size_t need = c >= 0x10000 ? 2 : 1;
    if (at + need + 1 > capacity) return false;
    if (need == 2) {
      c -= 0x10000;
      out[at++] = wchar_t(0xD800 + (c >> 10));
      out[at++] = wchar_t(0xDC00 + (c & 0x3FF));
    } else {
      out[at++] = wchar_t(c);
    }
    i += count;
  }
  out[at] = 0;
  if (units != nullptr) *units = at;
  if (used != nullptr) *used = i;
  return true;
}

bool LongPathForm(const wchar_t* full, wchar_t* out, size_t capacity) {
  size_t length = wcslen(full);
  bool prefixed = wcsncmp(full, L"\\\\?\\", 4) == 0 || wcsncmp(full, L"\\\\.\\", 4) == 0;
  const wchar_t* prefix = L"";
  const wchar_t* rest = full;
  if (length > ClassicPathLimit && !prefixed) {
    // "\\?\UNC\server\share\..." for a network path, "\\?\C:\..." else.
    prefix = L"\\\\?\\";
    if (full[0] == L'\\' && full[1] == L'\\') {
      prefix = L"\\\\?\\UNC\\";
      rest = full + 2;
    }
  }
  size_t p = wcslen(prefix), r = wcslen(rest);
  if (p + r + 1 > capacity) return false;
  memmove(out + p, rest, (r + 1) * sizeof(wchar_t));
  memcpy(out, prefix, p * sizeof(wchar_t));
  return true;
}

bool SystemName(const char* name, wchar_t* out) {
  const WideNameBuffer givenBuffer, fullBuffer;
  wchar_t* const given = givenBuffer.Units();
  wchar_t* const full = fullBuffer.Units();
  if (given == nullptr || full == nullptr) return false;
  size_t units;
  if (!WidenText(name, strlen(name), given, WideNameCapacity, &units)) return false;
  bool prefixed = wcsncmp(given, L"\\\\?\\", 4) == 0 || wcsncmp(given, L"\\\\.\\", 4) == 0;
  // A name whose full path is longer than the classic limit (a long name, or
  // a short one in a deep current folder) reaches the system whole only as
  // "\\?\" and its full path; any other goes as it is given.
  DWORD n = prefixed ? 0 : GetFullPathNameW(given, DWORD(WideNameCapacity), full, nullptr);
  if (n == 0 || n <= ClassicPathLimit) {
    memcpy(out, given, (units + 1) * sizeof(wchar_t));
    return true;
  }
  if (n >= WideNameCapacity - 8) return false;
  return LongPathForm(full, out, WideNameCapacity);
}

size_t NarrowText(const wchar_t* text, size_t length, char* out, size_t capacity) {
  size_t at = 0;
  for (size_t i = 0; i < length; ++i) {
    uint32_t c = uint16_t(text[i]);
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < length && uint16_t(text[i + 1]) >= 0xDC00 &&
        uint16_t(text[i + 1]) <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (uint16_t(text[i + 1]) - 0xDC00);
      ++i;
    }
    uint8_t bytes[4];
    size_t n = EncodeUtf8(c, bytes);
    if (at + n + 1 > capacity) break;
    memcpy(out + at, bytes, n);
    at += n;
  }
  out[at] = '\0';
  return at;
}
