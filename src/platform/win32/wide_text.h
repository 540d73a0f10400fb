// The Windows room's conversions between the program's names and texts
// (UTF-8 bytes) and the system's (UTF-16).  Surrogates that stand alone are
// carried through as their three-byte forms, so every name the system gives
// comes back to it unchanged; a byte that is not part of a UTF-8 character
// (a name typed on standard input in an 8-bit character set) stands for the
// character of that code, as in ISO-8859-1.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>

// The longest name the system takes, in UTF-16 units, with room for the
// prefix of a long path and the terminating zero.
constexpr size_t WideNameCapacity = 32768 + 8;

// Room for one such name, of the call that uses it (64 kB: on the heap, not
// on a thread's stack); Units() is null when there was no memory for it.
class WideNameBuffer {
 public:
  WideNameBuffer() : Text(new (std::nothrow) wchar_t[WideNameCapacity]) {}
  wchar_t* Units() const { return Text.get(); }

 private:
  std::unique_ptr<wchar_t[]> Text;
};

// Converts length bytes of text to UTF-16 in out (capacity units, a
// terminating zero added); false when it does not fit.  *used gets the
// number of bytes taken: a character cut at the end of text is left over
// when keepCut is true.
bool WidenText(const char* text, size_t length, wchar_t* out, size_t capacity, size_t* units,
               size_t* used = nullptr, bool keepCut = false);

// A name for the file system: text up to its terminating zero, in UTF-16,
// made a long-path name ("\\?\" and the full path) where its full path is
// longer than the system's classic limit of 259 units.  False when it does
// not fit.
bool SystemName(const char* name, wchar_t* out);

// The full name full (out may be full itself) in the form the system takes
// whatever its length: as it is up to the classic limit or when it has a
// prefix already, else with "\\?\" (a network path: "\\?\UNC\").  False
// when it does not fit capacity units.
bool LongPathForm(const wchar_t* full, wchar_t* out, size_t capacity);

// Converts length UTF-16 units to UTF-8 in out (capacity bytes, a
// terminating zero added); gives the bytes written, without the zero.
size_t NarrowText(const wchar_t* text, size_t length, char* out, size_t capacity);

// Appends the UTF-8 bytes of code point c to out; gives their number (1-4).
size_t EncodeUtf8(uint32_t c, uint8_t* out);
