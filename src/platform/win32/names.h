// What the Windows room decides from a name alone: a named pipe, a stream of
// a file, and the temporary name beside an output file.
#pragma once

#include <windows.h>

#include <cstddef>

// True for the name of a named pipe ("\\.\pipe\NAME", also with "\\?\" or
// forward slashes): every open of one is a client's connection, so such a
// name is opened once, and its existence is tested without connecting.
bool IsPipeName(const wchar_t* name);

// True when the last part of the full name full names a stream of a file
// ("o.txt:alt"): no temporary file can take such a name, so it is written
// directly.
bool NamesStream(const wchar_t* full);

// The longest part of the output's own name that a temporary name keeps, in
// UTF-16 units (the rest, ".bimix-PID-N" and the dot, keep it well below the
// 255 units of one part of a name).
constexpr size_t TemporaryBaseLimit = 180;

// The temporary name ".BASE.bimix-PID-ATTEMPT" beside the full name full, in
// out (capacity units): BASE is the last part of full, cut to
// TemporaryBaseLimit units but never inside a pair of surrogates; the whole
// name is in its long-path form where it is longer than the classic limit.
// False when it does not fit.
bool TemporaryNameFor(const wchar_t* full, DWORD process, unsigned attempt, wchar_t* out, size_t capacity);
