// The fields of a table (see table_bytes.h).
#include "table/table_bytes.h"

#include <cstring>

FieldProblem ReadTableField(TableCursor& c, uint8_t delimiter, std::string& scratch, TableField& field) {
  field.ProblemAt = nullptr;
  if (c.At < c.End && *c.At == '"') {
    field.Quoted = true;
    scratch.clear();
    ++c.At;
    for (;;) {
      if (c.At >= c.End) {
        field.ProblemAt = c.End;
        return FieldProblem::OpenQuote;
      }
      const uint8_t byte = *c.At;
      if (byte == '"') {
        if (c.At + 1 < c.End && c.At[1] == '"') {
          scratch += '"';
          c.At += 2;
          continue;
        }
        ++c.At;
        break;
      }
      if (byte == '\r' || byte == '\n') {
        // A line end inside the field is its text, and ends an editor's line.
        const uint8_t* start = c.At;
        TakeLineEnd(c);
        scratch.append(reinterpret_cast<const char*>(start), size_t(c.At - start));
        continue;
      }
      scratch += char(byte);
      ++c.At;
    }
    field.Text = reinterpret_cast<const uint8_t*>(scratch.data());
    field.Length = scratch.size();
    if (c.At < c.End && *c.At != delimiter && *c.At != '\r' && *c.At != '\n') {
      field.ProblemAt = c.At;
      return FieldProblem::AfterQuote;
    }
    return FieldProblem::None;
  }
  field.Quoted = false;
  const uint8_t* start = c.At;
  while (c.At < c.End && *c.At != delimiter && *c.At != '\r' && *c.At != '\n') {
    if (*c.At == '"') {
      field.ProblemAt = c.At;
      return FieldProblem::QuoteInField;
    }
    ++c.At;
  }
  field.Text = start;
  field.Length = size_t(c.At - start);
  return FieldProblem::None;
}

size_t ByteOrderMark(const uint8_t* bytes, size_t length) {
  return length >= 3 && memcmp(bytes, "\xEF\xBB\xBF", 3) == 0 ? 3 : 0;
}
