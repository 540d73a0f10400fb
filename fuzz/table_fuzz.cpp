// Fuzz target for the tables of raw data: byte 0 gives the options (bits
// 0-1 the delimiter: ',', ';', tab or blank; bit 2 no header; bit 3 drop
// missing values; bit 4 without a header, the second column groups; bits 5-7 the size of
// the blocks and pieces of the second reading), the rest is the table.
//
// Judged: nothing crashes or leaks; the table read in one piece, read in
// small blocks and pieces summarised into three parts, and read with the
// general routines alone (no quick scan, no fixed-width sums) give the same
// groups' sums and the same first failure with its place.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "exact/summary_state.h"
#include "table/table.h"

namespace {

void Die(const char* what) {
  fprintf(stderr, "table_fuzz: %s\n", what);
  abort();
}

std::string Outcome(const TableGroups& groups, bool failed, const TableFault& fault) {
  if (failed) {
    return "fault " + std::to_string(int(fault.Kind)) + "/" + std::to_string(fault.Problem) + " " +
           std::to_string(fault.Row) + " " + std::to_string(fault.Line) + " " + std::to_string(fault.Column) + " " +
           std::to_string(fault.Offset) + " " + std::to_string(fault.Field) + " " + fault.Name + "|" + fault.Token +
           "|" + std::to_string(fault.Found) + "/" + std::to_string(fault.Expected);
  }
  std::string outcome = "dropped " + std::to_string(groups.Dropped);
  for (const auto& [name, summary] : groups.Groups) {
    Summary copy = summary;
    std::string state;
    SaveSummaryState(SettleSummary(copy), nullptr, state);
    outcome += "\n" + name + " " + state;
  }
  return outcome;
}

// Reads the table: in blocks of `block` bytes and pieces of `size`, into
// `parts` parts, the pieces accounted in order after all are summarised.
std::string Read(const TableOptions& options, const uint8_t* data, size_t length, size_t block, size_t size,
                 int parts) {
  Table table;
  StartTable(table, options);
  table.Reader.Block = block;
  TableFault fault;
  if (!OpenTableBytes(table, data, length, "f.csv", fault)) return Outcome(table.Groups, true, fault);
  std::vector<TableGroups> groups(static_cast<size_t>(parts));
  for (TableGroups& g : groups) StartTableGroups(g, int(table.Variables.size()), options.Fast);
  std::vector<std::unique_ptr<TablePiece>> pieces;
  for (;;) {
    std::unique_ptr<TablePiece> piece;
    if (!NextTablePiece(table, size, piece, fault)) {
      if (fault.Kind != TableFaultKind::None) return Outcome(table.Groups, true, fault);
      break;
    }
    SummarisePiece(table.Options, *piece, groups[pieces.size() % size_t(parts)]);
    pieces.push_back(std::move(piece));
  }
  for (const auto& piece : pieces)
    if (!AccountPiece(table, *piece, fault)) return Outcome(table.Groups, true, fault);
  for (TableGroups& g : groups)
    if (!MergeTableGroups(table.Groups, g)) Die("a merge refused");
  return Outcome(table.Groups, false, fault);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t flags = data[0];
  TableOptions options;
  static const uint8_t delimiters[4] = {',', ';', '\t', ' '};
  options.Delimiter = delimiters[flags & 3];
  options.Header = (flags & 4) == 0;
  options.DropMissing = (flags & 8) != 0;
  if ((flags & 16) != 0 && !options.Header) {
    options.Grouped = true;
    options.By = "2";
  }
  const uint8_t* table = data + 1;
  const size_t length = size - 1;
  const size_t small = 1 + (flags >> 5);
  const std::string whole = Read(options, table, length, size_t(1) << 20, size_t(1) << 20, 1);
  if (Read(options, table, length, small, small * 3, 3) != whole) Die("pieces give another outcome");
  options.Fast = false;
  if (Read(options, table, length, size_t(1) << 20, size_t(1) << 20, 1) != whole)
    Die("the general routines give another outcome");
  return 0;
}
