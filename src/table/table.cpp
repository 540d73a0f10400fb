// A table's files, their headers, their pieces and their accounting (see
// table.h).
#include "table/table.h"

#include <algorithm>
#include <cstring>

#include "table/field_value.h"
#include "table/record_cut.h"
#include "table/table_bytes.h"

namespace {

constexpr size_t Padding = 9;  // a 0 after the bytes, and room for 8-byte loads

// ---- Reading blocks

void FailFile(TableFault& fault, const std::string& name, FileStep step, int outcome) {
  fault = TableFault{};
  fault.File = name;
  fault.Step = step;
  if (outcome == FileInterrupted) {
    fault.Kind = TableFaultKind::Interrupted;
  } else {
    fault.Kind = TableFaultKind::File;
    fault.SystemError = outcome;
  }
}

bool StopAsked(const TableReader& reader) { return reader.Stop.Interrupted(); }

// The most bytes a read may bring: a block, or what is left of bytes in memory.
size_t ReadRoom(const TableReader& reader, size_t size) {
  return reader.Memory != nullptr ? std::min(size, reader.MemoryLength - reader.MemoryAt) : size;
}

// Reads up to `size` more bytes after the carry; false on a failure.
bool ReadMore(Table& table, size_t size, TableFault& fault) {
  TableReader& reader = table.Reader;
  size = ReadRoom(reader, size);
  if (reader.Carry.size() < reader.CarryLength + size + Padding)
    reader.Carry.Reserve(reader.CarryLength + size + Padding, reader.CarryLength);
  uint8_t* into = reader.Carry.data() + reader.CarryLength;
  size_t got = 0;
  if (reader.Memory != nullptr) {
    got = std::min(size, reader.MemoryLength - reader.MemoryAt);
    memcpy(into, reader.Memory + reader.MemoryAt, got);
    reader.MemoryAt += got;
  } else {
    for (;;) {
      const int outcome = reader.Ops->Read(reader.File, into, size, got);
      if (outcome == 0) break;
      // A signal while the read waited (a pipe): the caller says whether to go on.
      if (outcome == FileInterrupted && !StopAsked(reader)) continue;
      FailFile(fault, reader.Plan->Name, FileStep::Read, outcome);
      return false;
    }
    if (StopAsked(reader)) {
      FailFile(fault, reader.Plan->Name, FileStep::Read, FileInterrupted);
      return false;
    }
  }
  if (got == 0) reader.Ended = true;
  reader.CarryOdd = reader.CarryOdd != OddQuotes(into, got);
  reader.CarryLength += got;
  table.BytesRead += got;
  return true;
}

int CloseReaderFile(TableReader& reader) {
  if (!reader.Open) return 0;
  reader.Open = false;
  if (reader.Standard || reader.Memory != nullptr) return 0;
  const SystemFile closing = reader.File;
  reader.File = SystemFile{NoFileValue};
  return reader.Ops->Close(closing);
}

// Drops the first `count` bytes of the carry.
void DropCarry(TableReader& reader, size_t count) {
  memmove(reader.Carry.data(), reader.Carry.data() + count, reader.CarryLength - count);
  reader.CarryLength -= count;
  reader.Offset += count;
}

// ---- The header and the columns

enum class StartOutcome { Done, NeedMore, Failed };

std::string NumberName(size_t k) { return std::to_string(k + 1); }


struct FileStart {
  std::vector<std::string> Names;
  size_t DataStart = 0;     // the first byte after the header
  uint64_t HeaderLines = 0;
  std::vector<Seen> Columns;
  int Rows = 0;             // the data rows looked at
  bool Broken = false;      // the look ended at a record that breaks the rules
};

void FailLayout(TableFault& fault, const std::string& file, LayoutProblem problem) {
  fault = TableFault{};
  fault.Kind = TableFaultKind::Layout;
  fault.Problem = int(problem);
  fault.File = file;
}

// Reads one record's fields at the cursor; NeedMore when it runs into the
// end of bytes that do not end the file.
StartOutcome ReadStartRecord(TableCursor& c, uint8_t delimiter, bool ended, std::vector<std::string>* texts,
                             FieldProblem& problem) {
  std::string scratch;
  problem = FieldProblem::None;
  for (;;) {
    TableField field;
    problem = ReadTableField(c, delimiter, scratch, field);
    if (problem == FieldProblem::OpenQuote && !ended) return StartOutcome::NeedMore;
    if (problem != FieldProblem::None) return StartOutcome::Failed;
    if (texts != nullptr) texts->emplace_back(reinterpret_cast<const char*>(field.Text), field.Length);
    if (c.At < c.End && *c.At == delimiter) {
      ++c.At;
      continue;
    }
    break;
  }
  if (c.At == c.End && !ended) return StartOutcome::NeedMore;
  // A CR at the end of what was read may be the first half of a CR LF.
  if (c.At + 1 == c.End && *c.At == '\r' && !ended) return StartOutcome::NeedMore;
  if (AtLineEnd(c)) TakeLineEnd(c);
  return StartOutcome::Done;
}

// The largest column number among the columns asked for (by number, in a
// table without a header), or 0.
size_t MostNumberAsked(const TableOptions& options) {
  size_t most = 0;
  auto take = [&](const std::string& name) {
    if (name.empty() || name.size() > 9 || name.find_first_not_of("0123456789") != std::string::npos) return;
    most = std::max(most, size_t(std::stoul(name)));
  };
  for (const std::string& column : options.Columns) take(column);
  if (options.Grouped) take(options.By);
  return most;
}

void SkipEmptyLines(TableCursor& c) {
  while (AtLineEnd(c)) TakeLineEnd(c);
}

// The header (or the first record's count of fields) and, where the columns
// are to be chosen, what the first data rows hold.
StartOutcome ReadFileStart(const Table& table, bool choose, FileStart& start, TableFault& fault) {
  const TableReader& reader = table.Reader;
  const uint8_t delimiter = table.Options.Delimiter;
  TableCursor c{reader.Carry.data(), reader.Carry.data() + reader.CarryLength, 0, reader.Carry.data()};
  c.At += ByteOrderMark(c.At, reader.CarryLength);
  start = FileStart{};
  FieldProblem problem;
  if (table.Options.Header) {
    SkipEmptyLines(c);
    if (c.At == c.End && !reader.Ended) return StartOutcome::NeedMore;
    if (c.At == c.End) {
      FailLayout(fault, reader.Plan->Name, LayoutProblem::Empty);
      return StartOutcome::Failed;
    }
    const uint8_t* recordStart = c.At;
    const StartOutcome outcome = ReadStartRecord(c, delimiter, reader.Ended, &start.Names, problem);
    if (outcome == StartOutcome::NeedMore) return outcome;
    if (outcome == StartOutcome::Failed) {
      // The header's own problem, placed where its field reading stopped.
      FailLayout(fault, reader.Plan->Name,
                 problem == FieldProblem::QuoteInField ? LayoutProblem::QuoteInField
                 : problem == FieldProblem::AfterQuote ? LayoutProblem::AfterQuote
                                                       : LayoutProblem::OpenQuote);
      fault.Line = c.Lines + 1;
      fault.Column = uint64_t(recordStart - c.LineStart) + 1;
      fault.Offset = uint64_t(recordStart - reader.Carry.data()) + 1;
      return StartOutcome::Failed;
    }
    for (size_t k = 0; k < start.Names.size(); ++k)
      if (start.Names[k].empty()) start.Names[k] = NumberName(k);
    start.DataStart = size_t(c.At - reader.Carry.data());
    start.HeaderLines = c.Lines;
  } else {
    start.DataStart = size_t(c.At - reader.Carry.data());
  }
  // The first data rows: each column's first value that is not missing.
  std::vector<std::string> texts;
  bool counted = table.Options.Header;
  for (int row = 0; row < LookaheadRows; ++row) {
    SkipEmptyLines(c);
    if (c.At == c.End) {
      if (!reader.Ended) return StartOutcome::NeedMore;
      break;
    }
    texts.clear();
    const StartOutcome outcome = ReadStartRecord(c, delimiter, reader.Ended, &texts, problem);
    if (outcome == StartOutcome::NeedMore) return outcome;
    if (!counted) {
      // The first record gives the fields; a broken one has those read and
      // the one that breaks, where its piece reports the break, and as many
      // as the columns asked for need, so that the break is what is told.
      size_t fields = texts.size();
      if (outcome == StartOutcome::Failed) fields = std::max(texts.size() + 1, MostNumberAsked(table.Options));
      for (size_t k = 0; k < fields; ++k) start.Names.push_back(NumberName(k));
      counted = true;
    }
    if (!choose) break;
    // A record that breaks the rules ends the look: its piece reports it.
    if (outcome == StartOutcome::Failed || texts.size() != start.Names.size()) {
      start.Broken = true;
      break;
    }
    ++start.Rows;
    start.Columns.resize(texts.size(), Seen::Nothing);
    bool open = false;
    for (size_t k = 0; k < texts.size(); ++k) {
      LookAtValue(start.Columns[k], reinterpret_cast<const uint8_t*>(texts[k].data()), texts[k].size());
      open = open || start.Columns[k] == Seen::Nothing;
    }
    if (!open) break;
  }
  start.Columns.resize(start.Names.size(), Seen::Nothing);
  return StartOutcome::Done;
}

// The fields of the column named `name`: its index, or a fault.
bool FindColumn(const std::vector<std::string>& names, const std::string& name, const std::string& file,
                int& index, TableFault& fault) {
  index = -1;
  for (size_t k = 0; k < names.size(); ++k) {
    if (names[k] != name) continue;
    if (index >= 0) {
      FailLayout(fault, file, LayoutProblem::TwoColumns);
      fault.Name = name;
      fault.Found = index + 1;
      fault.Expected = int(k) + 1;
      return false;
    }
    index = int(k);
  }
  if (index < 0) {
    FailLayout(fault, file, LayoutProblem::NoColumn);
    fault.Name = name;
    return false;
  }
  return true;
}

// Fixes the variables (the first file) and the roles of this file's fields.
bool PlanFile(Table& table, const FileStart& start, TableFault& fault) {
  TableFilePlan& plan = *table.Reader.Plan;
  const TableOptions& options = table.Options;
  plan.FieldNames = start.Names;
  plan.Role.assign(start.Names.size(), SkipRole);
  plan.HeaderLines = start.HeaderLines;
  int group = -1;
  if (options.Grouped && !FindColumn(start.Names, options.By, plan.Name, group, fault)) return false;
  if (!table.Fixed) {
    if (options.ColumnsGiven) {
      table.Variables = options.Columns;
    } else {
      for (size_t k = 0; k < start.Names.size(); ++k)
        if (int(k) != group && start.Columns[k] == Seen::Number) table.Variables.push_back(start.Names[k]);
      // A broken record among the first rows is reported by its piece,
      // whatever the columns chosen before it.
      if (table.Variables.empty() && !start.Broken) {
        if (start.Rows == 0) {
          fault = TableFault{};
          fault.Kind = TableFaultKind::NoRows;
          fault.File = plan.Name;
        } else {
          FailLayout(fault, plan.Name, LayoutProblem::NoNumbers);
        }
        return false;
      }
    }
  }
  for (size_t v = 0; v < table.Variables.size(); ++v) {
    int index;
    if (!FindColumn(start.Names, table.Variables[v], plan.Name, index, fault)) return false;
    if (plan.Role[size_t(index)] != SkipRole) {
      FailLayout(fault, plan.Name, LayoutProblem::TwoColumns);
      fault.Name = table.Variables[v];
      return false;
    }
    plan.Role[size_t(index)] = int(v);
  }
  if (group >= 0) plan.Role[size_t(group)] = GroupRole;
  if (!table.Fixed) {
    table.Fixed = true;
    StartTableGroups(table.Groups, int(table.Variables.size()), options.Fast);
  }
  return true;
}

bool StartFile(Table& table, TableFault& fault) {
  TableReader& reader = table.Reader;
  // The columns are chosen by the first file unless they were given.
  const bool choose = !table.Fixed && !table.Options.ColumnsGiven;
  FileStart start;
  for (;;) {
    const StartOutcome outcome = ReadFileStart(table, choose, start, fault);
    if (outcome == StartOutcome::Failed) break;
    if (outcome == StartOutcome::Done) {
      if (!PlanFile(table, start, fault)) break;
      reader.FirstColumn = table.Options.Header ? 1 : uint64_t(start.DataStart) + 1;
      DropCarry(reader, start.DataStart);
      reader.CarryOdd = OddQuotes(reader.Carry.data(), reader.CarryLength);
      return true;
    }
    if (reader.CarryLength > MostRecordBytes) {
      FailLayout(fault, reader.Plan->Name, LayoutProblem::LongRecord);
      fault.Line = 1;
      fault.Column = 1;
      fault.Offset = 1;
      break;
    }
    if (!ReadMore(table, std::max(reader.CarryLength, reader.Block), fault)) break;
  }
  CloseReaderFile(reader);
  return false;
}

void StartReader(Table& table, const std::string& name) {
  TableReader& reader = table.Reader;
  reader.Plan = std::make_shared<TableFilePlan>();
  reader.Plan->Name = name;
  reader.Open = true;
  reader.Ended = false;
  reader.CarryLength = 0;
  reader.CarryOdd = false;
  reader.Offset = 0;
  reader.FirstPiece = true;
  reader.FirstColumn = 1;
}

}  // namespace

void ByteBuffer::Reserve(size_t capacity, size_t kept) {
  if (capacity <= Capacity) return;
  // Room to grow into: a carry that grows by blocks is copied a few times.
  capacity = std::max(capacity, Capacity + Capacity / 2);
  std::unique_ptr<uint8_t[]> made(new uint8_t[capacity]);
  if (kept != 0) memcpy(made.get(), Data.get(), kept);
  Data.swap(made);
  Capacity = capacity;
}

void StartTable(Table& table, const TableOptions& options) {
  table.Options = options;
  table.Fixed = false;
  table.Variables.clear();
  table.Groups = TableGroups{};
  table.Accounting.reset();
  table.RowsBefore = table.LinesBefore = table.BytesRead = 0;
}

void StartTableGroups(TableGroups& groups, int variables, bool fast) {
  groups.Variables = variables;
  groups.Fast = fast;
  groups.Groups.clear();
  groups.Dropped = 0;
}

bool OpenTableFile(Table& table, const char* path, const InterruptHook& stop, TableFault& fault) {
  TableReader& reader = table.Reader;
  StartReader(table, path[0] == '\0' ? "-" : path);
  reader.Memory = nullptr;
  reader.Stop = stop;
  reader.Standard = path[0] == '\0';
  if (reader.Standard) {
    if (StandardStreamClosed(StandardStream::Input)) {
      reader.Open = false;
      FailFile(fault, reader.Plan->Name, FileStep::Open, ClosedStreamError);
      return false;
    }
    reader.File = StandardFile(StandardStream::Input);
  } else {
    for (;;) {
      const int outcome = reader.Ops->OpenInput(path, reader.File);
      if (outcome == 0) break;
      if (outcome == FileInterrupted && !StopAsked(reader)) continue;
      reader.Open = false;
      FailFile(fault, reader.Plan->Name, FileStep::Open, outcome);
      return false;
    }
  }
  return StartFile(table, fault);
}

bool OpenTableBytes(Table& table, const uint8_t* bytes, size_t length, const char* name, TableFault& fault) {
  TableReader& reader = table.Reader;
  StartReader(table, name != nullptr ? name : "");
  static constexpr uint8_t None[1] = {0};
  reader.Memory = bytes != nullptr ? bytes : None;
  reader.MemoryLength = length;
  reader.MemoryAt = 0;
  reader.Standard = false;
  reader.Stop = InterruptHook{};
  return StartFile(table, fault);
}

void CloseTableFile(Table& table) { CloseReaderFile(table.Reader); }

bool NextTablePiece(Table& table, size_t size, std::unique_ptr<TablePiece>& piece, TableFault& fault) {
  TableReader& reader = table.Reader;
  piece.reset();
  if (!reader.Open) return false;
  size = std::max<size_t>(size, 1);
  for (;;) {
    size_t cut = 0;
    bool last = false, truncated = false;
    if (reader.Ended) {
      cut = reader.CarryLength;
      last = true;
    } else if (reader.CarryLength >= size) {
      // The last record end of the carry, or, where the carry is much
      // longer than the size, the last one within the size (its quotes
      // counted again).
      const uint8_t* carry = reader.Carry.data();
      if (reader.CarryLength > 2 * size) cut = LastRecordEnd(carry, size, OddQuotes(carry, size));
      if (cut == 0) cut = LastRecordEnd(carry, reader.CarryLength, reader.CarryOdd);
      if (cut == 0 && reader.CarryLength > MostRecordBytes) {
        cut = reader.CarryLength;
        truncated = true;
      }
    }
    if (cut == 0 && !last) {
      if (!ReadMore(table, reader.Block, fault)) {
        CloseReaderFile(reader);
        return false;
      }
      continue;
    }
    if (last) {
      const int outcome = CloseReaderFile(reader);
      if (outcome != 0) {
        FailFile(fault, reader.Plan->Name, FileStep::Close, outcome);
        return false;
      }
    }
    std::unique_ptr<TablePiece> made(new TablePiece);
    made->Plan = reader.Plan;
    made->Offset = reader.Offset;
    made->FirstOfFile = reader.FirstPiece;
    made->LastOfFile = last;
    made->Truncated = truncated;
    made->FirstColumn = reader.FirstPiece ? reader.FirstColumn : 1;
    // The piece takes the carry's bytes; what follows the cut starts the
    // next carry.
    ByteBuffer rest;
    rest.Reserve(std::max(reader.CarryLength - cut, ReadRoom(reader, reader.Block)) + Padding, 0);
    memcpy(rest.data(), reader.Carry.data() + cut, reader.CarryLength - cut);
    made->Bytes.swap(reader.Carry);
    made->Length = cut;
    if (made->Bytes.size() < cut + Padding) made->Bytes.Reserve(cut + Padding, cut);
    memset(made->Bytes.data() + cut, 0, Padding);
    reader.Carry.swap(rest);
    reader.CarryLength -= cut;
    reader.Offset += cut;
    reader.FirstPiece = false;
    // The cut stands after an even number of quotes: the rest keeps the
    // carry's parity.
    piece = std::move(made);
    return true;
  }
}

bool AccountPiece(Table& table, const TablePiece& piece, TableFault& fault) {
  if (table.Accounting != piece.Plan) {
    table.Accounting = piece.Plan;
    table.RowsBefore = 0;
    table.LinesBefore = piece.Plan->HeaderLines;
  }
  if (piece.Fault.Kind != TableFaultKind::None) {
    fault = piece.Fault;
    if (fault.Row != 0) fault.Row += table.RowsBefore;
    if (fault.Line != 0) fault.Line += table.LinesBefore;
    return false;
  }
  table.RowsBefore += piece.Rows;
  table.LinesBefore += piece.Lines;
  return true;
}

bool MergeTableGroups(TableGroups& into, TableGroups& from) {
  if (from.Dropped > UINT64_MAX - into.Dropped) return false;
  for (auto& [name, summary] : from.Groups) {
    auto found = into.Groups.find(name);
    if (found == into.Groups.end()) {
      into.Groups.emplace(name, std::move(summary));
      continue;
    }
    if (!MergeSummarySums(SettleSummary(found->second), SettleSummary(summary))) return false;
  }
  from.Groups.clear();
  into.Dropped += from.Dropped;
  return true;
}
