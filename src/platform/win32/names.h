// What the Windows room decides from a name alone: a named pipe, a stream of
// a file, the file's own main stream, and the temporary name beside an
// output file.
#pragma once

#include <windows.h>

#include <cstddef>

// True for the name of a named pipe ("\\.\pipe\NAME", also with "\\?\" or
// forward slashes): every open of one is a client's connection, so such a
// name is opened once, and its existence is tested without connecting.
bool IsPipeName(const wchar_t* name);

// True when the last part of the full name full names a stream of a file
// ("o.txt:alt"): no temporary file can take such a name, so it is written
// directly.  The file's own main stream ("o.txt::$DATA") is the file: see
// DropMainStream.
bool NamesStream(const wchar_t* full);

// Cuts the name of a file's main stream ("::$DATA", in any case) from the
// end of name, which then names the file itself; false when it has none.
bool DropMainStream(wchar_t* name);

// The longest part of the output's own name that a temporary name keeps, in
// UTF-16 units (the rest, ".bimix-" and the random part, keep it well below
// the 255 units of one part of a name).
constexpr size_t TemporaryBaseLimit = 180;

// The length of a temporary name's unguessable part.
constexpr size_t RandomPartLength = 12;

// RandomPartLength letters and digits from 8 random bytes.
void RandomPartOf(const unsigned char bytes[8], wchar_t* out);

// The temporary name ".BASE.bimix-RANDOM" beside the full name full, in out
// (capacity units): BASE is the last part of full, cut to TemporaryBaseLimit
// units but never inside a pair of surrogates, RANDOM the RandomPartLength
// characters of random; the whole name is in its long-path form where it is
// longer than the classic limit.  False when it does not fit.
bool TemporaryNameFor(const wchar_t* full, const wchar_t* random, wchar_t* out, size_t capacity);
