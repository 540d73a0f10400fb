// The bimix_table functions: tables of raw data (table/table.h) read whole
// or in pieces, their parts merged, their groups' summaries, file names and
// index (table/group_files.h).
#include <cstring>
#include <memory>
#include <new>
#include <set>
#include <string>
#include <vector>

#include "bimix.h"
#include "library/hooks.h"
#include "library/library_errors.h"
#include "library/summary_object.h"
#include "runtime/fast_paths.h"
#include "table/group_files.h"
#include "table/table.h"

struct bimix_table_piece {
  std::unique_ptr<TablePiece> Piece;
};

struct bimix_table {
  Table Value;
  bool Hooked = false;
  bimix_hooks Hooks{};
  // What the groups are given as, made again after the groups change.
  bool Stale = true;
  std::shared_ptr<const std::vector<std::string>> Names;
  std::vector<const std::string*> Values;
  std::vector<std::unique_ptr<bimix_summary>> Views;
  std::string FilesExtension;
  std::vector<std::string> Files;
  bool FilesMade = false;

  void Refresh() {
    if (!Stale) return;
    if (!Names || Names->size() != Value.Variables.size())
      Names = std::make_shared<const std::vector<std::string>>(Value.Variables);
    Values.clear();
    Views.clear();
    for (auto& [name, summary] : Value.Groups.Groups) {
      Values.push_back(&name);
      std::unique_ptr<bimix_summary> view(new bimix_summary);
      view->Sums = &summary;
      view->Names = Names;
      Views.push_back(std::move(view));
    }
    FilesMade = false;
    Stale = false;
  }
};

namespace {

constexpr size_t WholeReadPiece = size_t(4) << 20;

int OperationOf(FileStep step) {
  switch (step) {
    case FileStep::Open: return BIMIX_OP_OPEN;
    case FileStep::Read: return BIMIX_OP_READ;
    case FileStep::Close: return BIMIX_OP_CLOSE;
  }
  return BIMIX_OP_NONE;
}

// A table's failure in the error record; gives its kind.
int FailTable(const TableFault& fault, bimix_error* error) {
  NoError(error);
  NameFile(error, fault.File.c_str());
  if (error != nullptr) {
    error->element = fault.Row;
    error->line = fault.Line;
    error->column = fault.Column;
    error->offset = fault.Offset;
    error->variable = fault.Field;
  }
  switch (fault.Kind) {
    case TableFaultKind::Value:
      Detail(error, fault.Name.c_str());
      NameToken(error, fault.Token);
      return Fail(error, BIMIX_BAD_VALUE, fault.Problem);
    case TableFaultKind::Layout:
      Detail(error, fault.Name.c_str());
      if (error != nullptr) {
        error->variables = fault.Found;
        error->expected = fault.Expected;
      }
      return Fail(error, BIMIX_BAD_TABLE, fault.Problem);
    case TableFaultKind::File: return FailFile(error, OperationOf(fault.Step), fault.SystemError);
    case TableFaultKind::Interrupted: return FailFile(error, OperationOf(fault.Step), FileInterrupted);
    case TableFaultKind::NoRows: return Fail(error, BIMIX_BAD_SIZE, BIMIX_SIZE_NO_ROWS);
    default: return InternalFault(error, "a table's failure of no kind");
  }
}

int KindOf(const TableFault& fault) {
  switch (fault.Kind) {
    case TableFaultKind::None: return BIMIX_OK;
    case TableFaultKind::Value: return BIMIX_BAD_VALUE;
    case TableFaultKind::Layout: return BIMIX_BAD_TABLE;
    case TableFaultKind::File: return BIMIX_FILE;
    case TableFaultKind::Interrupted: return BIMIX_INTERRUPTED;
    case TableFaultKind::NoRows: return BIMIX_BAD_SIZE;
    default: return BIMIX_INTERNAL;
  }
}

bool StopAsked(void* context) { return InterruptAsked(static_cast<const bimix_hooks*>(context)); }

// Reads the rest of the open file into the table itself.
int ReadWhole(bimix_table& table, bimix_error* error) {
  for (;;) {
    TableFault fault;
    std::unique_ptr<TablePiece> piece;
    if (!NextTablePiece(table.Value, WholeReadPiece, piece, fault)) {
      if (fault.Kind != TableFaultKind::None) return FailTable(fault, error);
      return BIMIX_OK;
    }
    SummarisePiece(table.Value.Options, *piece, table.Value.Groups);
    table.Stale = true;
    if (!AccountPiece(table.Value, *piece, fault)) {
      CloseTableFile(table.Value);
      return FailTable(fault, error);
    }
  }
}

int NotOpen(const bimix_table* table, bimix_error* error) {
  if (table == nullptr) return Refuse(error, "table is NULL");
  if (!table->Value.Fixed) return Refuse(error, "no file of the table has been opened");
  return BIMIX_OK;
}

}  // namespace

static_assert(BIMIX_TABLE_LOOKAHEAD == LookaheadRows, "the header's lookahead is the table's");

extern "C" {

int bimix_table_choose_columns(size_t rows, size_t columns, const char* const* texts, const size_t* lengths,
                               int* chosen, bimix_error* error) {
  return Guard(error, [&]() -> int {
    NoError(error);
    if (columns > 0 && chosen == nullptr) return Refuse(error, "chosen is NULL");
    if (rows > 0 && columns > 0 && texts == nullptr) return Refuse(error, "texts is NULL");
    std::vector<Seen> seen(columns, Seen::Nothing);
    const size_t looked = rows < size_t(LookaheadRows) ? rows : size_t(LookaheadRows);
    for (size_t r = 0; r < looked; ++r) {
      bool open = false;
      for (size_t k = 0; k < columns; ++k) {
        const size_t at = r * columns + k;
        const char* text = texts[at];
        const size_t length = text == nullptr ? 0 : lengths != nullptr ? lengths[at] : strlen(text);
        LookAtValue(seen[k], reinterpret_cast<const uint8_t*>(text), length);
        open = open || seen[k] == Seen::Nothing;
      }
      if (!open) break;
    }
    for (size_t k = 0; k < columns; ++k) chosen[k] = seen[k] == Seen::Number ? 1 : 0;
    return BIMIX_OK;
  });
}

bimix_table* bimix_table_new(const bimix_table_options* options, bimix_error* error) {
  return GuardPointer(error, [&]() -> bimix_table* {
    NoError(error);
    TableOptions made;
    made.Fast = FastPathsBuilt;
    if (options != nullptr) {
      const int delimiter = options->delimiter == 0 ? ',' : options->delimiter;
      if (delimiter < 1 || delimiter > 255 || delimiter == '"' || delimiter == '\r' || delimiter == '\n') {
        Refuse(error, "the delimiter " + std::to_string(delimiter) + " is not a byte other than a quote, CR and LF");
        return nullptr;
      }
      made.Delimiter = uint8_t(delimiter);
      made.Header = options->no_header == 0;
      made.DropMissing = options->drop_missing != 0;
      if (options->by != nullptr) {
        made.Grouped = true;
        made.By = options->by;
      }
      if (options->columns != nullptr) {
        if (options->column_count == 0) {
          Refuse(error, "columns is given without a column");
          return nullptr;
        }
        made.ColumnsGiven = true;
        std::set<std::string> seen;
        for (size_t k = 0; k < options->column_count; ++k) {
          if (options->columns[k] == nullptr) {
            Refuse(error, "column " + std::to_string(k + 1) + " is NULL");
            return nullptr;
          }
          const std::string name = options->columns[k];
          if (!seen.insert(name).second || (made.Grouped && name == made.By)) {
            Refuse(error, "the column '" + name + "' is asked for twice");
            return nullptr;
          }
          made.Columns.push_back(name);
        }
        if (made.Columns.size() > BIMIX_MAX_SUMMARY_VARIABLES) {
          Refuse(error, std::to_string(made.Columns.size()) + " columns: a summary has at most " +
                            std::to_string(BIMIX_MAX_SUMMARY_VARIABLES) + " variables");
          return nullptr;
        }
      }
    }
    std::unique_ptr<bimix_table> table(new bimix_table);
    StartTable(table->Value, made);
    return table.release();
  });
}

void bimix_table_free(bimix_table* table) {
  if (table != nullptr) CloseTableFile(table->Value);
  delete table;
}

int bimix_table_open_path(bimix_table* table, const char* path, const bimix_hooks* hooks, bimix_error* error) {
  return Guard(error, [&]() -> int {
    NoError(error);
    if (table == nullptr || path == nullptr) return Refuse(error, table == nullptr ? "table is NULL" : "path is NULL");
    CloseTableFile(table->Value);
    table->Hooked = hooks != nullptr;
    table->Hooks = hooks != nullptr ? *hooks : bimix_hooks{};
    TableFault fault;
    const bool fixed = table->Value.Fixed;
    if (!OpenTableFile(table->Value, path, InterruptHook{StopAsked, table->Hooked ? &table->Hooks : nullptr}, fault))
      return FailTable(fault, error);
    if (!fixed) table->Stale = true;
    return BIMIX_OK;
  });
}

int bimix_table_add_path(bimix_table* table, const char* path, const bimix_hooks* hooks, bimix_error* error) {
  const int opened = bimix_table_open_path(table, path, hooks, error);
  if (opened != BIMIX_OK) return opened;
  return Guard(error, [&]() -> int { return ReadWhole(*table, error); });
}

int bimix_table_add_bytes(bimix_table* table, const void* bytes, size_t length, const char* name, bimix_error* error) {
  return Guard(error, [&]() -> int {
    NoError(error);
    if (table == nullptr) return Refuse(error, "table is NULL");
    if (bytes == nullptr && length != 0) return Refuse(error, "bytes is NULL and length is " + std::to_string(length));
    CloseTableFile(table->Value);
    TableFault fault;
    if (!OpenTableBytes(table->Value, static_cast<const uint8_t*>(bytes), length, name, fault))
      return FailTable(fault, error);
    table->Stale = true;
    return ReadWhole(*table, error);
  });
}

bimix_table_piece* bimix_table_next_piece(bimix_table* table, size_t size, bimix_error* error) {
  return GuardPointer(error, [&]() -> bimix_table_piece* {
    NoError(error);
    if (table == nullptr) {
      Refuse(error, "table is NULL");
      return nullptr;
    }
    TableFault fault;
    std::unique_ptr<TablePiece> piece;
    if (!NextTablePiece(table->Value, size, piece, fault)) {
      if (fault.Kind != TableFaultKind::None) FailTable(fault, error);
      return nullptr;
    }
    std::unique_ptr<bimix_table_piece> given(new bimix_table_piece);
    given->Piece = std::move(piece);
    return given.release();
  });
}

void bimix_table_piece_free(bimix_table_piece* piece) { delete piece; }

uint64_t bimix_table_bytes_read(const bimix_table* table) { return table == nullptr ? 0 : table->Value.BytesRead; }

bimix_table* bimix_table_part(const bimix_table* table, bimix_error* error) {
  return GuardPointer(error, [&]() -> bimix_table* {
    NoError(error);
    if (NotOpen(table, error) != BIMIX_OK) return nullptr;
    std::unique_ptr<bimix_table> part(new bimix_table);
    StartTable(part->Value, table->Value.Options);
    part->Value.Fixed = true;
    part->Value.Variables = table->Value.Variables;
    StartTableGroups(part->Value.Groups, int(table->Value.Variables.size()), table->Value.Options.Fast);
    return part.release();
  });
}

int bimix_table_add_piece(bimix_table* part, bimix_table_piece* piece, bimix_error* error) {
  return Guard(error, [&]() -> int {
    NoError(error);
    if (NotOpen(part, error) != BIMIX_OK) return BIMIX_BAD_ARGUMENT;
    if (piece == nullptr || !piece->Piece) return Refuse(error, "piece is NULL");
    if (piece->Piece->Summarised) return Refuse(error, "the piece has been summarised before");
    SummarisePiece(part->Value.Options, *piece->Piece, part->Value.Groups);
    part->Stale = true;
    return KindOf(piece->Piece->Fault);
  });
}

int bimix_table_account(bimix_table* table, const bimix_table_piece* piece, bimix_error* error) {
  return Guard(error, [&]() -> int {
    NoError(error);
    if (table == nullptr || piece == nullptr || !piece->Piece)
      return Refuse(error, table == nullptr ? "table is NULL" : "piece is NULL");
    if (!piece->Piece->Summarised) return Refuse(error, "the piece has not been summarised");
    TableFault fault;
    if (!AccountPiece(table->Value, *piece->Piece, fault)) return FailTable(fault, error);
    return BIMIX_OK;
  });
}

int bimix_table_merge(bimix_table* table, bimix_table* part, bimix_error* error) {
  return Guard(error, [&]() -> int {
    NoError(error);
    if (NotOpen(table, error) != BIMIX_OK) return BIMIX_BAD_ARGUMENT;
    if (part == nullptr || part == table) return Refuse(error, part == nullptr ? "part is NULL" : "part is the table");
    if (part->Value.Variables != table->Value.Variables)
      return FailMismatch(error, int(part->Value.Variables.size()), int(table->Value.Variables.size()));
    table->Stale = part->Stale = true;
    if (!MergeTableGroups(table->Value.Groups, part->Value.Groups)) return Fail(error, BIMIX_BAD_SIZE, BIMIX_SIZE_TOO_MANY);
    return BIMIX_OK;
  });
}

int bimix_table_variables(const bimix_table* table) {
  if (table == nullptr || !table->Value.Fixed) return -1;
  return int(table->Value.Variables.size());
}

const char* bimix_table_variable_name(const bimix_table* table, int i) {
  if (table == nullptr || i < 1 || i > int(table->Value.Variables.size())) return nullptr;
  return table->Value.Variables[size_t(i - 1)].c_str();
}

size_t bimix_table_columns(const bimix_table* table) {
  if (table == nullptr || !table->Value.Reader.Plan) return 0;
  return table->Value.Reader.Plan->FieldNames.size();
}

const char* bimix_table_column_name(const bimix_table* table, size_t i) {
  if (i < 1 || i > bimix_table_columns(table)) return nullptr;
  return table->Value.Reader.Plan->FieldNames[i - 1].c_str();
}

size_t bimix_table_groups(const bimix_table* table) {
  return table == nullptr ? 0 : table->Value.Groups.Groups.size();
}

const char* bimix_table_group_value(const bimix_table* table, size_t k, size_t* length) {
  if (table == nullptr || k >= table->Value.Groups.Groups.size()) return nullptr;
  bimix_table& t = const_cast<bimix_table&>(*table);  // the views are made on demand
  t.Refresh();
  if (length != nullptr) *length = t.Values[k]->size();
  return t.Values[k]->data();
}

const bimix_summary* bimix_table_group(const bimix_table* table, size_t k) {
  if (table == nullptr || k >= table->Value.Groups.Groups.size()) return nullptr;
  bimix_table& t = const_cast<bimix_table&>(*table);
  t.Refresh();
  return t.Views[k].get();
}

uint64_t bimix_table_dropped(const bimix_table* table) { return table == nullptr ? 0 : table->Value.Groups.Dropped; }

size_t bimix_table_group_file(const bimix_table* table, size_t k, const char* extension, char* out, size_t capacity) {
  try {
    if (table == nullptr || extension == nullptr || k >= table->Value.Groups.Groups.size()) return 0;
    bimix_table& t = const_cast<bimix_table&>(*table);
    t.Refresh();
    if (!t.FilesMade || t.FilesExtension != extension) {
      std::vector<std::string> values;
      for (const std::string* value : t.Values) values.push_back(*value);
      t.Files = GroupFileNames(values, extension);
      t.FilesExtension = extension;
      t.FilesMade = true;
    }
    const std::string& name = t.Files[k];
    if (capacity > 0) {
      const size_t kept = name.size() < capacity ? name.size() : capacity - 1;
      memcpy(out, name.data(), kept);
      out[kept] = '\0';
    }
    return name.size();
  } catch (...) {
    return 0;
  }
}

int bimix_table_index(const bimix_table* table, const char* extension, char* out, size_t capacity, size_t* length,
                      bimix_error* error) {
  return Guard(error, [&]() -> int {
    NoError(error);
    if (table == nullptr || extension == nullptr || length == nullptr)
      return Refuse(error, table == nullptr ? "table is NULL" : extension == nullptr ? "extension is NULL" : "length is NULL");
    const size_t groups = table->Value.Groups.Groups.size();
    std::vector<std::string> values, files;
    std::vector<unsigned long long> rows;
    for (size_t k = 0; k < groups; ++k) {
      size_t size = 0;
      const char* value = bimix_table_group_value(table, k, &size);
      values.emplace_back(value, size);
      std::string file(bimix_table_group_file(table, k, extension, nullptr, 0), '\0');
      bimix_table_group_file(table, k, extension, file.data(), file.size() + 1);
      files.push_back(file);
      rows.push_back(bimix_summary_rows(bimix_table_group(table, k)));
    }
    const std::string text = GroupIndex(values, files, rows);
    *length = text.size();
    if (out == nullptr || capacity < text.size())
      return Refuse(error, "the text takes " + std::to_string(text.size()) + " bytes, more than the room given");
    memcpy(out, text.data(), text.size());
    return BIMIX_OK;
  });
}

const char* bimix_table_index_file(void) { return IndexFile; }

}  // extern "C"
