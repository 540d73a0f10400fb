// SummarisePiece (see table.h): the records of a piece, field by field, into
// the summaries of their groups.  A chosen field of the quick form
// (field_value.h) is taken where it stands; every other field is read by
// the byte rules (table_bytes.h) and its text classified.
#include <cstring>

#include "table/field_value.h"
#include "table/table.h"
#include "table/table_bytes.h"

namespace {

// Where a piece's reading stands, and what it has found of the record.
struct PieceReading {
  const TableOptions& Options;
  TablePiece& Piece;
  TableGroups& Groups;
  TableCursor Cursor;
  std::string Scratch;
  std::vector<Observation> Row;
  std::vector<ExactNumber> Numbers;  // the chosen fields that are not quick
  std::string Group;
  bool Missing = false;
  // The last group a row went to, which the next row most likely goes to.
  Summary* LastSummary = nullptr;
  std::string LastGroup;

  uint64_t OffsetOf(const uint8_t* at) const { return Piece.Offset + uint64_t(at - Piece.Bytes.data()) + 1; }

  // A failure at `at` on the line that `line` (a cursor at its start) is on.
  void FailOn(const TableCursor& line, TableFaultKind kind, int problem, const uint8_t* at, int field, uint64_t row) {
    TableFault& f = Piece.Fault;
    f.Kind = kind;
    f.Problem = problem;
    f.File = Piece.Plan->Name;
    f.Row = row;
    f.Line = line.Lines + 1;
    f.Column = uint64_t(at - line.LineStart) + (line.Lines == 0 ? Piece.FirstColumn : 1);
    f.Offset = OffsetOf(at);
    f.Field = field;
    if (field > 0) f.Name = Piece.Plan->FieldNames[size_t(field - 1)];
  }
  void Fail(TableFaultKind kind, int problem, const uint8_t* at, int field, uint64_t row) {
    FailOn(Cursor, kind, problem, at, field, row);
  }

  // A field's problem: an open quote where it opened, the others where they are.
  void FailField(FieldProblem problem, const TableField& field, const TableCursor& start, int index, uint64_t row) {
    const LayoutProblem layout = problem == FieldProblem::QuoteInField ? LayoutProblem::QuoteInField
                                 : problem == FieldProblem::AfterQuote ? LayoutProblem::AfterQuote
                                                                       : LayoutProblem::OpenQuote;
    if (problem == FieldProblem::OpenQuote) {
      FailOn(start, TableFaultKind::Layout, int(layout), start.At, index, row);
    } else {
      Fail(TableFaultKind::Layout, int(layout), field.ProblemAt, index, row);
    }
  }
};

Summary& SummaryOf(PieceReading& r) {
  if (r.LastSummary != nullptr && r.Group == r.LastGroup) return *r.LastSummary;
  auto found = r.Groups.Groups.find(r.Group);
  if (found == r.Groups.Groups.end()) {
    found = r.Groups.Groups.emplace(r.Group, Summary{}).first;
    StartSummary(found->second, r.Groups.Variables, r.Groups.Fast);
  }
  r.LastGroup = r.Group;
  r.LastSummary = &found->second;
  return found->second;
}

// The fields of a record of the wrong count: how many it has.
int CountFields(PieceReading& r, int counted) {
  TableField field;
  while (r.Cursor.At < r.Cursor.End && *r.Cursor.At == r.Options.Delimiter) {
    ++r.Cursor.At;
    ++counted;
    if (ReadTableField(r.Cursor, r.Options.Delimiter, r.Scratch, field) != FieldProblem::None) break;
  }
  return counted;
}

// Reads one record, whose first byte is at the cursor; false on a failure.
bool ReadRecord(PieceReading& r, uint64_t row) {
  const TableFilePlan& plan = *r.Piece.Plan;
  const int fields = int(plan.Role.size());
  const uint8_t delimiter = r.Options.Delimiter;
  const bool quick = r.Options.Fast;
  TableCursor& c = r.Cursor;
  const uint8_t* const recordStart = c.At;
  r.Missing = false;
  for (int f = 0; f < fields; ++f) {
    const int role = plan.Role[size_t(f)];
    const TableCursor fieldStart = c;
    const uint8_t* const start = c.At;
    QuickNumber q;
    size_t length;
    if (role >= 0 && quick && (length = ScanQuickNumber(c.At, c.End, delimiter, q)) != 0) {
      r.Row[size_t(role)] = ObservationOfDecimal(q.Negative, q.Digits, q.Places);
      c.At += length;
    } else {
      TableField field;
      const FieldProblem problem = ReadTableField(c, delimiter, r.Scratch, field);
      if (problem != FieldProblem::None) {
        r.FailField(problem, field, fieldStart, f + 1, row);
        return false;
      }
      if (role == GroupRole) {
        if (!IsMissingField(field.Text, field.Length)) {
          r.Group.assign(reinterpret_cast<const char*>(field.Text), field.Length);
        } else if (r.Options.DropMissing) {
          r.Missing = true;
        } else {
          r.FailOn(fieldStart, TableFaultKind::Value, int(ValueProblem::Missing), start, f + 1, row);
          r.Piece.Fault.Token.assign(reinterpret_cast<const char*>(field.Text), field.Length);
          return false;
        }
      } else if (role >= 0) {
        ExactNumber& number = r.Numbers[size_t(role)];
        const FieldKind kind = ClassifyField(field.Text, field.Length, &number);
        if (kind == FieldKind::Number) {
          r.Row[size_t(role)] = ObservationOf(number);
        } else if (kind == FieldKind::Missing && r.Options.DropMissing) {
          r.Missing = true;
          r.Row[size_t(role)] = Observation{false, 0, nullptr, 0, 0};
        } else {
          const ValueProblem value = kind == FieldKind::Missing    ? ValueProblem::Missing
                                     : kind == FieldKind::Infinite ? ValueProblem::Infinite
                                                                   : ValueProblem::NotANumber;
          r.FailOn(fieldStart, TableFaultKind::Value, int(value), start, f + 1, row);
          r.Piece.Fault.Token.assign(reinterpret_cast<const char*>(field.Text), field.Length);
          return false;
        }
      }
    }
    // The byte after the field: the delimiter between fields, the line end
    // (or the end) after the last.
    const bool delimited = c.At < c.End && *c.At == delimiter;
    if (f + 1 < fields) {
      if (!delimited) {
        r.Fail(TableFaultKind::Layout, int(LayoutProblem::FieldCount), recordStart, 0, row);
        r.Piece.Fault.Found = f + 1;
        r.Piece.Fault.Expected = fields;
        return false;
      }
      ++c.At;
    } else if (delimited) {
      r.Fail(TableFaultKind::Layout, int(LayoutProblem::FieldCount), recordStart, 0, row);
      r.Piece.Fault.Found = CountFields(r, fields);
      r.Piece.Fault.Expected = fields;
      return false;
    }
  }
  if (AtLineEnd(c)) {
    TakeLineEnd(c);
  } else if (r.Piece.Truncated) {
    // The record runs on past the most a record may hold.
    r.Fail(TableFaultKind::Layout, int(LayoutProblem::LongRecord), recordStart, 0, row);
    return false;
  }
  return true;
}

}  // namespace

void SummarisePiece(const TableOptions& options, TablePiece& piece, TableGroups& groups) {
  PieceReading r{options, piece, groups, {}, {}, {}, {}, {}, false, nullptr, {}};
  r.Cursor = TableCursor{piece.Bytes.data(), piece.Bytes.data() + piece.Length, 0, piece.Bytes.data()};
  r.Row.assign(size_t(groups.Variables), Observation{false, 0, nullptr, 0, 0});
  r.Numbers.resize(size_t(groups.Variables > 0 ? groups.Variables : 1));
  uint64_t rows = 0, dropped = 0;
  while (r.Cursor.At < r.Cursor.End) {
    if (AtLineEnd(r.Cursor)) {  // an empty line
      TakeLineEnd(r.Cursor);
      continue;
    }
    ++rows;
    if (!ReadRecord(r, rows)) break;
    if (r.Missing) {
      ++dropped;
      continue;
    }
    AddSummaryRow(SummaryOf(r), r.Row.data());
  }
  piece.Rows = rows;
  piece.Lines = r.Cursor.Lines;
  piece.Dropped = dropped;
  groups.Dropped += dropped;
  piece.Summarised = true;
}
