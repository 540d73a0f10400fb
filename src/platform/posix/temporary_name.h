// The temporary file beside an output on POSIX: its name, which no other
// user can guess (so no file laid in its way beforehand can stop a run), cut
// to the folder's own limit on a name, and the file's making.
#pragma once

#include <cstddef>

struct PendingOutput;

// The length of the unguessable part of a temporary name.
constexpr size_t RandomPartLength = 12;

// ".<entry>.bimix-<random>" in out (capacity at least limit + 1): entry cut
// (never inside a UTF-8 sequence) so that the whole is at most limit bytes;
// random is RandomPartLength letters and digits.  False when the name does
// not fit even without any of entry.
bool FormTemporaryName(const char* entry, size_t limit, const char* random, char* out);

// Opens a new temporary file in o.Folder, readable and writable by its owner
// alone, under a name with a fresh unguessable part for each attempt (a name
// that exists already is tried again with another), and notes it for the
// signal clean-up in the same step.  The descriptor, or -1 with errno:
// ENAMETOOLONG where no temporary name fits the folder's limit.
int OpenTemporary(PendingOutput& o);
