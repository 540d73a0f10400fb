// Where bytes of a table can be cut into pieces that each hold whole
// records, so that pieces are read apart (on other threads) and give what
// the whole gives.  A byte is inside a quoted field exactly when the quotes
// before it in its file are odd in number (table_bytes.h: a quote opens or
// closes a quoted field, or is one of a doubled pair inside one), so a line
// end after an even number of quotes ends a record.  A cut is made after an
// LF, or after a CR whose next byte is there and is not LF, so that no CR LF
// is split.  (Bytes that break the quoting may be cut inside a record; the
// first piece that meets the break reports it, before any later piece
// counts.)
#pragma once

#include <cstddef>
#include <cstdint>

// Whether the number of quotes in bytes[0..length) is odd.
bool OddQuotes(const uint8_t* bytes, size_t length);

// The end of the last whole record in bytes[0..length), whose start is
// outside any quoted field and whose quotes are odd in number when
// `oddAtEnd`; 0 when no record ends there.
size_t LastRecordEnd(const uint8_t* bytes, size_t length, bool oddAtEnd);
