// The Windows room's decisions from names (see names.h).
#include "platform/win32/names.h"

#include <cwchar>

#include "platform/win32/wide_text.h"

namespace {

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

// The start of the last part of a full name.
const wchar_t* LastPart(const wchar_t* full) {
  const wchar_t* last = full;
  for (const wchar_t* p = full; *p != 0; ++p) {
    if (IsSeparator(*p)) last = p + 1;
  }
  return last;
}

}  // namespace

bool IsPipeName(const wchar_t* name) {
  if (!(IsSeparator(name[0]) && IsSeparator(name[1]) && (name[2] == L'.' || name[2] == L'?') &&
        IsSeparator(name[3])))
    return false;
  return _wcsnicmp(name + 4, L"pipe", 4) == 0 && IsSeparator(name[8]) && name[9] != 0;
}

bool NamesStream(const wchar_t* full) {
  // A drive's colon ("C:") is in the first part, never the last one.
  const wchar_t* last = LastPart(full);
  if (last == full) return false;
  return wcschr(last, L':') != nullptr;
}

bool DropMainStream(wchar_t* name) {
  constexpr wchar_t Suffix[] = L"::$DATA";
  constexpr size_t SuffixLength = sizeof Suffix / sizeof Suffix[0] - 1;
  const size_t length = wcslen(name);
  if (length <= SuffixLength || _wcsicmp(name + length - SuffixLength, Suffix) != 0) return false;
  name[length - SuffixLength] = 0;
  return true;
}

void RandomPartOf(const unsigned char bytes[8], wchar_t* out) {
  // 32 letters and digits, none that reads as another: 5 bits a character.
  constexpr wchar_t Digits[] = L"0123456789abcdefghjkmnpqrstvwxyz";
  unsigned long long bits = 0;
  for (int i = 0; i < 8; ++i) bits = bits << 8 | bytes[i];
  for (size_t i = 0; i < RandomPartLength; ++i, bits >>= 5) out[i] = Digits[bits & 31];
}

bool TemporaryNameFor(const wchar_t* full, const wchar_t* random, wchar_t* out, size_t capacity) {
  const wchar_t* base = LastPart(full);
  size_t folder = size_t(base - full);
  size_t baseLength = wcslen(base);
  if (baseLength > TemporaryBaseLimit) {
    baseLength = TemporaryBaseLimit;
    // The first half of a pair stays with its second, or goes with it.
    if (base[baseLength - 1] >= 0xD800 && base[baseLength - 1] <= 0xDBFF) --baseLength;
  }
  wchar_t suffix[8 + RandomPartLength];
  wmemcpy(suffix, L".bimix-", 7);
  wmemcpy(suffix + 7, random, RandomPartLength);
  suffix[7 + RandomPartLength] = 0;
  const size_t suffixLength = 7 + RandomPartLength;
  if (folder + 1 + baseLength + suffixLength + 1 > capacity) return false;
  wchar_t* at = out;
  wmemcpy(at, full, folder);
  at += folder;
  *at++ = L'.';
  wmemcpy(at, base, baseLength);
  at += baseLength;
  wmemcpy(at, suffix, suffixLength + 1);
  return LongPathForm(out, out, capacity);
}
