// A table of raw data summarised: the rows of one or more files (CSV, TSV;
// table_bytes.h) into one summary (exact/summary.h) per group.
//
// The columns:
//   - With a header (the default) the first record names the columns; else
//     they are named by their numbers, "1", "2", ...
//   - The variables are the columns asked for, in that order, or else every
//     column but the group column whose first value that is not missing,
//     among the first LookaheadRows data rows of the first file, is a
//     number (or an infinity, which is then refused where it stands).
//   - The first file fixes the variables and the group column by name; every
//     later file has them too, anywhere among its columns.
//   - Every record of a file has the fields of its first record.
//
// The rows: each chosen field is taken as field_value.h says; the group
// column's text (its bytes as they are, unquoted) names the row's group.  A
// missing value in a chosen column or in the group column is an error, or,
// when the table drops missing values, leaves the row out (it is counted).
// Every other field is read by the byte rules alone.
//
// The reading: a file is opened (its header read and its columns fixed or
// found), then taken as pieces of whole records (record_cut.h), each
// summarised into the groups of any part of the table (one per thread), and
// accounted in the order of the file, which places a piece's failure in its
// file (its row and line counted from the pieces before) and gives the
// first failure of the file.  The parts' groups merge exactly, in any order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "exact/summary.h"
#include "platform/files.h"
#include "runtime/outcome.h"
#include "table/column_choice.h"


struct TableOptions {
  uint8_t Delimiter = ',';
  bool Header = true;
  bool ColumnsGiven = false;
  std::vector<std::string> Columns;
  bool Grouped = false;
  std::string By;
  bool DropMissing = false;
  bool Fast = true;  // the summaries' fast path and the quick number scan
};

enum class TableFaultKind {
  None,
  Value,          // a chosen field that is not a number (Problem: ValueProblem)
  Layout,         // the table breaks its rules (Problem: LayoutProblem)
  File,           // a file operation failed (SystemError, Operation)
  Interrupted,    // the caller asked to stop (Operation)
  NoRows,         // the first file has no row to choose the columns by
  Internal,
};

enum class ValueProblem { NotANumber = 1, Missing = 2, Infinite = 3 };

enum class LayoutProblem {
  QuoteInField = 1,
  AfterQuote = 2,
  OpenQuote = 3,
  FieldCount = 4,       // Found fields where the file's first record has Expected
  NoColumn = 5,         // no column named Name
  TwoColumns = 6,       // two columns named Name (fields Found and Expected)
  NoNumbers = 7,        // no column holds numbers
  Empty = 8,            // a file without a header
  LongRecord = 9,       // a record longer than MostRecordBytes
};

enum class FileStep { Open = 1, Read = 2, Close = 3 };

// A failure and where it was: Row and Line counted within a piece until the
// piece is accounted, then within its file.
struct TableFault {
  TableFaultKind Kind = TableFaultKind::None;
  int Problem = 0;
  std::string File;     // the file's name in messages ("-" for standard input)
  uint64_t Row = 0;     // the data row, from 1 (0: none)
  uint64_t Line = 0;    // from 1 (0: no place)
  uint64_t Column = 0;
  uint64_t Offset = 0;  // from 1
  int Field = 0;        // from 1
  std::string Name;     // the field's column, or the column asked for
  std::string Token;    // the field's text
  int Found = 0;
  int Expected = 0;
  int SystemError = 0;
  FileStep Step = FileStep::Open;
};

// The longest record a table may hold (a longer one is most likely a quote
// that is never closed).
constexpr size_t MostRecordBytes = size_t(1) << 28;

// What the fields of one file are for.
constexpr int SkipRole = -2;
constexpr int GroupRole = -1;
struct TableFilePlan {
  std::string Name;                     // in messages
  std::vector<std::string> FieldNames;  // of each field
  std::vector<int> Role;                // per field: the variable (0-based), GroupRole or SkipRole
  uint64_t HeaderLines = 0;             // the line ends before its first data record
};

// The summaries of the rows read so far, by group ("" without groups),
// and the rows left out.
struct TableGroups {
  int Variables = 0;
  bool Fast = true;
  std::map<std::string, Summary> Groups;
  uint64_t Dropped = 0;
};

// Bytes whose room is not filled when it is made (a read fills it).
struct ByteBuffer {
  std::unique_ptr<uint8_t[]> Data;
  size_t Capacity = 0;

  uint8_t* data() const { return Data.get(); }
  size_t size() const { return Capacity; }
  // Room for `capacity` bytes at least, the first `kept` kept.
  void Reserve(size_t capacity, size_t kept);
  void swap(ByteBuffer& other) {
    Data.swap(other.Data);
    std::swap(Capacity, other.Capacity);
  }
};

// A piece of whole records of one file, and what its summary gave.
struct TablePiece {
  std::shared_ptr<const TableFilePlan> Plan;
  ByteBuffer Bytes;  // Length bytes, then a 0 and room for 8 loads
  size_t Length = 0;
  uint64_t Offset = 0;   // of Bytes[0] in its file, from 0
  bool FirstOfFile = false;
  bool LastOfFile = false;
  bool Truncated = false;   // one record, cut at MostRecordBytes: it fails
  uint64_t FirstColumn = 1; // the column of Bytes[0] on its line
  // Its summary: the data rows and line ends it holds, the rows left out,
  // and its first failure.
  bool Summarised = false;
  uint64_t Rows = 0, Lines = 0, Dropped = 0;
  TableFault Fault;
};

// A file as it is read in pieces.
struct TableReader {
  std::shared_ptr<TableFilePlan> Plan;
  SystemFile File{NoFileValue};
  bool Standard = false;
  const uint8_t* Memory = nullptr;  // the bytes of a memory table
  size_t MemoryLength = 0, MemoryAt = 0;
  bool Open = false, Ended = false;
  ByteBuffer Carry;  // bytes read past the last cut (a record start)
  size_t CarryLength = 0;
  bool CarryOdd = false;       // the quotes in the carry are odd in number
  uint64_t Offset = 0;         // of Carry[0] in the file
  bool FirstPiece = true;
  uint64_t FirstColumn = 1;    // of the first piece's first byte
  size_t Block = size_t(1) << 20;  // the most bytes a read asks for at once
  const FileOperations* Ops = &SystemFileOperations;
  InterruptHook Stop;
};

struct Table {
  TableOptions Options;
  bool Fixed = false;                  // the variables are known
  std::vector<std::string> Variables;  // their names
  TableGroups Groups;
  TableReader Reader;
  // The accounting of the file being read: the rows and line ends of the
  // pieces accounted, and its first failure.
  std::shared_ptr<const TableFilePlan> Accounting;
  uint64_t RowsBefore = 0, LinesBefore = 0;
  uint64_t BytesRead = 0;  // of every file so far
};

void StartTable(Table& table, const TableOptions& options);

// Opens a file (path "" for standard input) or bytes, and reads its header:
// the first file fixes the variables.  False with the fault.
bool OpenTableFile(Table& table, const char* path, const InterruptHook& stop, TableFault& fault);
bool OpenTableBytes(Table& table, const uint8_t* bytes, size_t length, const char* name, TableFault& fault);

// The next piece of about `size` bytes of the file open (whole records);
// false at its end (piece null, the file closed) or on a failure (fault).
bool NextTablePiece(Table& table, size_t size, std::unique_ptr<TablePiece>& piece, TableFault& fault);

// Closes a file that a failure left open.
void CloseTableFile(Table& table);

// Summarises a piece into groups (of the table's variables); its outcome
// stays in the piece.
void SummarisePiece(const TableOptions& options, TablePiece& piece, TableGroups& groups);

// Accounts a summarised piece, in the order of its file; false with the
// piece's failure, placed in its file.
bool AccountPiece(Table& table, const TablePiece& piece, TableFault& fault);

// Adds the groups of from (of the same variables) to into; false when a
// count would pass 2^64 - 1.
bool MergeTableGroups(TableGroups& into, TableGroups& from);

// An empty set of groups for the table's variables.
void StartTableGroups(TableGroups& groups, int variables, bool fast);
