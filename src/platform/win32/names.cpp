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

bool TemporaryNameFor(const wchar_t* full, DWORD process, unsigned attempt, wchar_t* out, size_t capacity) {
  const wchar_t* base = LastPart(full);
  size_t folder = size_t(base - full);
  size_t baseLength = wcslen(base);
  if (baseLength > TemporaryBaseLimit) {
    baseLength = TemporaryBaseLimit;
    // The first half of a pair stays with its second, or goes with it.
    if (base[baseLength - 1] >= 0xD800 && base[baseLength - 1] <= 0xDBFF) --baseLength;
  }
  wchar_t suffix[48];
  int suffixLength = swprintf(suffix, 48, L".bimix-%lu-%u", static_cast<unsigned long>(process), attempt);
  if (suffixLength < 0 || folder + 1 + baseLength + size_t(suffixLength) + 1 > capacity) return false;
  wchar_t* at = out;
  wmemcpy(at, full, folder);
  at += folder;
  *at++ = L'.';
  wmemcpy(at, base, baseLength);
  at += baseLength;
  wmemcpy(at, suffix, size_t(suffixLength) + 1);
  return LongPathForm(out, out, capacity);
}
