// Tables read in pieces: for seeded random CSV texts (quoted fields with
// delimiters, quotes and line ends in them, CR LF, CR and LF line ends,
// empty lines, blanks, long numbers, exponents, groups, missing values) and
// for the same texts with one fault put in, pieces cut at any size and read
// in blocks of any size, summarised into several parts in any order, give
// the groups' sums and the first failure with its place that one reading of
// the whole gives; the quick number scan and the summaries' fast path give
// what the general routines give.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "exact/summary_state.h"
#include "table/table.h"

namespace {

std::string RandomNumber(std::mt19937_64& random) {
  std::string text = random() % 4 == 0 ? "-" : random() % 10 == 0 ? "+" : "";
  const int digits = random() % 10 == 0 ? 1 + int(random() % 30) : 1 + int(random() % 7);
  const int point = int(random() % uint64_t(digits + 2));
  for (int k = 0; k < digits; ++k) {
    if (k == point) text += '.';
    text += char('0' + random() % 10);
  }
  if (random() % 12 == 0) text += (random() % 2 ? "e" : "E") + std::to_string(int(random() % 20) - 10);
  if (random() % 10 == 0) text = " " + text + "  ";
  return text;
}

std::string LineEnd(std::mt19937_64& random) {
  switch (random() % 3) {
    case 0: return "\r\n";
    case 1: return "\n";
    default: return "\r";
  }
}

std::string Quoted(const std::string& text) {
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

std::string GroupValue(std::mt19937_64& random) {
  static const char* values[] = {"a", "b", "x,y", "say \"hi\"", "two\r\nlines", "c\nd", " e ", "NAME"};
  const std::string value = values[random() % 8];
  return value.find_first_of(",\"\r\n") != std::string::npos || random() % 3 == 0 ? Quoted(value) : value;
}

struct Text {
  std::string Bytes;
  TableOptions Options;
};

Text RandomTable(std::mt19937_64& random) {
  Text t;
  // Mostly commas; tabs, and blanks, which blanks around a number then split.
  const int delimiter = int(random() % 8);
  t.Options.Delimiter = delimiter == 0 ? '\t' : delimiter == 1 ? ' ' : ',';
  const std::string d(1, char(t.Options.Delimiter));
  const int numbers = 1 + int(random() % 4);
  const bool grouped = random() % 2 == 0;
  t.Options.Header = random() % 5 != 0;
  t.Options.DropMissing = random() % 3 == 0;
  if (grouped) {
    t.Options.Grouped = true;
    t.Options.By = t.Options.Header ? "group" : std::to_string(numbers + 2);
  }
  if (random() % 2 == 0 || !t.Options.Header) {
    t.Options.ColumnsGiven = true;
    for (int k = numbers; k >= 1; --k) t.Options.Columns.push_back(t.Options.Header ? "v" + std::to_string(k) : std::to_string(k));
  }
  if (random() % 6 == 0) t.Bytes += "\xEF\xBB\xBF";
  if (t.Options.Header) {
    for (int k = 1; k <= numbers; ++k) t.Bytes += (random() % 3 == 0 ? Quoted("v" + std::to_string(k)) : "v" + std::to_string(k)) + d;
    t.Bytes += "text" + d + "group" + LineEnd(random);
  }
  const int rows = int(random() % 30);
  for (int r = 0; r < rows; ++r) {
    if (random() % 8 == 0) t.Bytes += LineEnd(random);  // an empty line
    for (int k = 1; k <= numbers; ++k) {
      const std::string number = r > 0 && t.Options.DropMissing && random() % 10 == 0 ? "NA" : RandomNumber(random);
      t.Bytes += (random() % 6 == 0 ? Quoted(number) : number) + d;
    }
    t.Bytes += (random() % 2 ? Quoted("free, \"text\"\n") : "plain") + d + GroupValue(random);
    if (r + 1 < rows || random() % 2 == 0) t.Bytes += LineEnd(random);
  }
  return t;
}

// A fault put into a table: a byte or a field changed.
void PutFault(std::mt19937_64& random, Text& t) {
  if (t.Bytes.empty()) return;
  const size_t at = random() % t.Bytes.size();
  static const char* inserts[] = {"x", "\"", ",", "\r\n", "1,", "inf", "\"\"", ""};
  const std::string insert = inserts[random() % 8];
  if (insert.empty()) {
    t.Bytes.erase(at, 1);
  } else {
    t.Bytes.insert(at, insert);
  }
}

// What a reading gives: each group's saved sums and the rows left out, or
// the first failure with its place.
std::string Outcome(const TableGroups& groups, bool failed, const TableFault& fault) {
  if (failed) {
    return "fault " + std::to_string(int(fault.Kind)) + "/" + std::to_string(fault.Problem) + " row " +
           std::to_string(fault.Row) + " line " + std::to_string(fault.Line) + " column " + std::to_string(fault.Column) +
           " offset " + std::to_string(fault.Offset) + " field " + std::to_string(fault.Field) + " '" + fault.Name +
           "' '" + fault.Token + "' " + std::to_string(fault.Found) + "/" + std::to_string(fault.Expected);
  }
  std::string outcome = "dropped " + std::to_string(groups.Dropped);
  for (const auto& [name, summary] : groups.Groups) {
    Summary copy = summary;
    std::string state;
    SaveSummaryState(SettleSummary(copy), nullptr, state);
    outcome += "\n[" + name + "] " + std::to_string(state.size()) + ":" + state;
  }
  return outcome;
}

std::string ReadWhole(const Text& t, bool fast) {
  Table table;
  TableOptions options = t.Options;
  options.Fast = fast;
  StartTable(table, options);
  TableFault fault;
  if (!OpenTableBytes(table, reinterpret_cast<const uint8_t*>(t.Bytes.data()), t.Bytes.size(), "t.csv", fault))
    return Outcome(table.Groups, true, fault);
  for (;;) {
    std::unique_ptr<TablePiece> piece;
    if (!NextTablePiece(table, size_t(1) << 30, piece, fault)) {
      if (fault.Kind != TableFaultKind::None) return Outcome(table.Groups, true, fault);
      break;
    }
    SummarisePiece(table.Options, *piece, table.Groups);
    if (!AccountPiece(table, *piece, fault)) return Outcome(table.Groups, true, fault);
  }
  return Outcome(table.Groups, false, fault);
}

// Small blocks and pieces, summarised into parts at random, accounted in
// order, the parts merged in a random order.
std::string ReadInPieces(const Text& t, std::mt19937_64& random) {
  Table table;
  StartTable(table, t.Options);
  table.Reader.Block = 1 + random() % 40;
  TableFault fault;
  if (!OpenTableBytes(table, reinterpret_cast<const uint8_t*>(t.Bytes.data()), t.Bytes.size(), "t.csv", fault))
    return Outcome(table.Groups, true, fault);
  std::vector<TableGroups> parts(1 + random() % 4);
  for (TableGroups& part : parts) StartTableGroups(part, int(table.Variables.size()), true);
  std::vector<std::unique_ptr<TablePiece>> pieces;
  for (;;) {
    std::unique_ptr<TablePiece> piece;
    if (!NextTablePiece(table, 1 + random() % 60, piece, fault)) {
      if (fault.Kind != TableFaultKind::None) return Outcome(table.Groups, true, fault);
      break;
    }
    SummarisePiece(table.Options, *piece, parts[random() % parts.size()]);
    pieces.push_back(std::move(piece));
  }
  for (const auto& piece : pieces)
    if (!AccountPiece(table, *piece, fault)) return Outcome(table.Groups, true, fault);
  std::shuffle(parts.begin(), parts.end(), random);
  for (TableGroups& part : parts) EXPECT_TRUE(MergeTableGroups(table.Groups, part));
  return Outcome(table.Groups, false, fault);
}

TEST(TableTest, PiecesGiveWhatTheWholeGives) {
  std::mt19937_64 random(2701);
  int failed = 0;
  for (int trial = 0; trial < 2000; ++trial) {
    Text t = RandomTable(random);
    if (trial % 2 == 1) PutFault(random, t);
    const std::string whole = ReadWhole(t, true);
    failed += whole.compare(0, 5, "fault") == 0;
    EXPECT_EQ(ReadInPieces(t, random), whole) << "trial " << trial << ":\n" << t.Bytes;
    EXPECT_EQ(ReadWhole(t, false), whole) << "trial " << trial << " (general routines):\n" << t.Bytes;
    if (HasFailure()) break;
  }
  // Both outcomes were met often.
  EXPECT_GT(failed, 400);
  EXPECT_LT(failed, 1600);
}

}  // namespace
