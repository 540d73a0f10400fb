// The byte rules of a table of raw data (CSV, TSV: RFC 4180 with any
// one-byte delimiter):
//
//   - A record is a line of fields separated by the delimiter.  A line ends
//     with CR LF, a lone CR or a lone LF; the last one needs no line end.  A
//     line with no byte at all is no record: empty lines are passed over.
//   - A field that begins with a quote (") is quoted: it runs to the next
//     quote that is not doubled, and holds every byte between, the
//     delimiter and line ends among them, with each "" taken as one ".  The
//     byte after its closing quote must end the field.
//   - An unquoted field runs to the delimiter or the line end; a quote in it
//     breaks the rules.
//   - A UTF-8 byte order mark at the start of a file is passed over.
//
// Places follow the location rule of every message: the line as an editor
// shows it (each of CR LF, CR and LF ends one, also inside a quoted field),
// the column in bytes from 1, the byte offset from 1.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Where the reading of some bytes of a table stands: At within [.., End),
// which is followed by a 0 byte; the line ends passed so far and the start
// of the line At is on.
struct TableCursor {
  const uint8_t* At;
  const uint8_t* End;
  uint64_t Lines;
  const uint8_t* LineStart;
};

inline bool AtLineEnd(const TableCursor& c) { return c.At < c.End && (*c.At == '\r' || *c.At == '\n'); }

// Takes the line end at c.At (CR LF counts as one).
inline void TakeLineEnd(TableCursor& c) {
  if (*c.At == '\r' && c.At + 1 < c.End && c.At[1] == '\n') ++c.At;
  ++c.At;
  ++c.Lines;
  c.LineStart = c.At;
}

enum class FieldProblem {
  None,
  QuoteInField,  // a quote in an unquoted field
  AfterQuote,    // a byte after a closing quote that does not end the field
  OpenQuote,     // a quoted field still open at the end of the bytes
};

// A field as read: its text (in the bytes for an unquoted field, in the
// scratch text for a quoted one) and where the problem was.
struct TableField {
  const uint8_t* Text;
  size_t Length;
  bool Quoted;
  const uint8_t* ProblemAt;
};

// Reads the field at c.At, leaving c.At at the byte that ends it (the
// delimiter, a line end, or End).
FieldProblem ReadTableField(TableCursor& c, uint8_t delimiter, std::string& scratch, TableField& field);

// The length of a byte order mark at the start of bytes (0 or 3).
size_t ByteOrderMark(const uint8_t* bytes, size_t length);
