// The summaries' sums: the fast path equals the general one on seeded random
// rows (texts of up to 40 digits at any scale, doubles of every magnitude);
// merging the sums of random pieces (empty ones and single rows among them,
// in a random order, through saved and loaded states) gives the sums of all
// rows; a state of another version, a damaged one and bytes that are no
// state are refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>

#include "exact/summary.h"
#include "exact/summary_finish.h"
#include "exact/summary_state.h"
#include "exact_support.h"

namespace {

// One value of a row: a text's exact number (given with zeros after its
// last digit when Padded, as a quick scan of "2.500" gives it) or a double.
struct Cell {
  bool IsDouble;
  ExactNumber Number;
  double Value;
  bool Padded = false;
};

using Row = std::vector<Cell>;

std::string RandomText(std::mt19937_64& random) {
  std::string text = random() % 3 == 0 ? "-" : "";
  const int digits = random() % 8 == 0 ? 1 + int(random() % 40) : 1 + int(random() % 9);
  const int point = int(random() % uint64_t(digits + 1));
  for (int k = 0; k < digits; ++k) {
    if (k == point && k > 0) text += '.';
    text += char('0' + random() % 10);
  }
  if (random() % 10 == 0) text += "E" + std::to_string(int(random() % 40) - 20);
  return text;
}

double RandomDouble(std::mt19937_64& random) {
  switch (random() % 6) {
    case 0: return double(int64_t(random() % 2001) - 1000) / 8;  // few bits
    case 1: {
      uint64_t bits = random();  // any finite double
      double value;
      memcpy(&value, &bits, sizeof value);
      return std::isfinite(value) ? value : 1.5;
    }
    case 2: return 0.0;
    default: return std::ldexp(double(int64_t(random() % 2000001) - 1000000), int(random() % 40) - 30);
  }
}

// A column holds texts or doubles or both.
Row RandomRow(std::mt19937_64& random, const std::vector<int>& kinds) {
  Row row;
  for (int kind : kinds) {
    const bool isDouble = kind == 1 || (kind == 2 && random() % 2 == 0);
    Cell cell{isDouble, {}, 0.0};
    if (isDouble) {
      cell.Value = RandomDouble(random);
    } else {
      cell.Number = NumberOf(RandomText(random));
      cell.Padded = cell.Number.Small && random() % 3 == 0;
    }
    row.push_back(cell);
  }
  return row;
}

Observation ObservationOfCell(const Cell& cell) {
  if (cell.IsDouble) return ObservationOfDouble(cell.Value);
  if (!cell.Padded) return ObservationOf(cell.Number);
  const int64_t d = cell.Number.SmallDigits;
  return ObservationOfDecimal(d < 0, uint64_t(d < 0 ? -d : d) * 100, -cell.Number.Exponent + 2);
}

void Add(Summary& summary, const Row& row) {
  std::vector<Observation> values;
  for (const Cell& cell : row) values.push_back(ObservationOfCell(cell));
  AddSummaryRow(summary, values.data());
}

void ExpectSameSums(const SummarySums& a, const SummarySums& b, const std::string& what) {
  ASSERT_EQ(a.Variables, b.Variables) << what;
  EXPECT_EQ(a.Count, b.Count) << what;
  EXPECT_EQ(a.Dropped, b.Dropped) << what;
  for (size_t i = 0; i < a.Scales.size(); ++i) {
    EXPECT_EQ(a.Scales[i].Decimal, b.Scales[i].Decimal) << what << " variable " << i;
    EXPECT_EQ(a.Scales[i].Binary, b.Scales[i].Binary) << what << " variable " << i;
  }
  EXPECT_EQ(a.Sums, b.Sums) << what;
  EXPECT_EQ(a.Between, b.Between) << what;
}

std::string Saved(const SummarySums& sums) {
  std::string bytes;
  SaveSummaryState(sums, nullptr, bytes);
  return bytes;
}

SummarySums Loaded(const std::string& bytes) {
  SummarySums sums;
  bool named;
  std::vector<std::string> names;
  uint32_t version;
  EXPECT_EQ(LoadSummaryState(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), sums, named, names,
                             &version),
            StateProblem::None);
  return sums;
}

struct Trial {
  int n;
  std::vector<int> kinds;  // per column: 0 texts, 1 doubles, 2 both
  std::vector<Row> rows;
};

Trial RandomTrial(std::mt19937_64& random) {
  Trial trial;
  trial.n = int(random() % 5);
  for (int i = 0; i < trial.n; ++i) trial.kinds.push_back(int(random() % 3));
  const int rows = int(random() % 40);
  for (int r = 0; r < rows; ++r) trial.rows.push_back(RandomRow(random, trial.kinds));
  return trial;
}

TEST(SummaryTest, TheFastPathGivesTheGeneralSums) {
  std::mt19937_64 random(27);
  for (int t = 0; t < 3000; ++t) {
    const Trial trial = RandomTrial(random);
    Summary fast, general;
    StartSummary(fast, trial.n, true);
    StartSummary(general, trial.n, false);
    for (const Row& row : trial.rows) {
      Add(fast, row);
      Add(general, row);
      // Settling now and then changes nothing.
      if (random() % 7 == 0) SettleSummary(fast);
    }
    ExpectSameSums(SettleSummary(fast), SettleSummary(general), "trial " + std::to_string(t));
  }
}

TEST(SummaryTest, TheFixedWidthSumsHoldTheirExtremes) {
  // Values at the edges of 63 and 127 bits, and products of the largest.
  const char* texts[] = {"9223372036854775807", "-9223372036854775807", "170141183460469231731687303715884105727",
                         "-170141183460469231731687303715884105727", "9223372036854775808", "-1", "1"};
  for (const char* a : texts) {
    for (const char* b : texts) {
      Summary fast, general;
      StartSummary(fast, 2, true);
      StartSummary(general, 2, false);
      const ExactNumber x = NumberOf(a), y = NumberOf(b);
      const Observation row[2] = {ObservationOf(x), ObservationOf(y)};
      for (int k = 0; k < 5; ++k) {
        AddSummaryRow(fast, row);
        AddSummaryRow(general, row);
      }
      ExpectSameSums(SettleSummary(fast), SettleSummary(general), std::string(a) + " " + b);
    }
  }
}

TEST(SummaryTest, MergedPiecesGiveTheSumsOfTheWhole) {
  std::mt19937_64 random(2727);
  for (int t = 0; t < 500; ++t) {
    Trial trial = RandomTrial(random);
    Summary whole;
    StartSummary(whole, trial.n, true);
    for (const Row& row : trial.rows) Add(whole, row);
    // The rows shuffled and cut into pieces, some empty, some of one row.
    std::shuffle(trial.rows.begin(), trial.rows.end(), random);
    std::vector<SummarySums> pieces;
    size_t at = 0;
    while (at < trial.rows.size() || pieces.size() < 2) {
      const size_t take = std::min(trial.rows.size() - at, size_t(random() % 3 == 0 ? random() % 2 : random() % 12));
      Summary piece;
      StartSummary(piece, trial.n, random() % 2 == 0);
      for (size_t r = at; r < at + take; ++r) Add(piece, trial.rows[r]);
      at += take;
      pieces.push_back(SettleSummary(piece));
      if (random() % 2 == 0) pieces.back() = Loaded(Saved(pieces.back()));
    }
    std::shuffle(pieces.begin(), pieces.end(), random);
    // Merged one into another in turn, or in a tree.
    while (pieces.size() > 1) {
      const size_t a = random() % pieces.size();
      size_t b = random() % (pieces.size() - 1);
      if (b >= a) ++b;
      ASSERT_TRUE(MergeSummarySums(pieces[a], pieces[b]));
      pieces.erase(pieces.begin() + long(b));
    }
    const SummarySums& expected = SettleSummary(whole);
    ExpectSameSums(pieces[0], expected, "trial " + std::to_string(t));
    // The same state bytes, whatever the order and the cut.
    EXPECT_EQ(Saved(pieces[0]), Saved(expected)) << t;
  }
}

TEST(SummaryTest, AStateIsReadOnlyAsWritten) {
  Summary summary;
  StartSummary(summary, 3, true);
  std::mt19937_64 random(7);
  for (int r = 0; r < 20; ++r) Add(summary, RandomRow(random, {0, 1, 2}));
  const std::vector<std::string> names = {"a", "b", "height (cm)"};
  std::string bytes;
  SaveSummaryState(SettleSummary(summary), &names, bytes);

  SummarySums sums;
  bool named;
  std::vector<std::string> read;
  uint32_t version = 0;
  auto load = [&](const std::string& b) {
    return LoadSummaryState(reinterpret_cast<const uint8_t*>(b.data()), b.size(), sums, named, read, &version);
  };
  ASSERT_EQ(load(bytes), StateProblem::None);
  EXPECT_TRUE(named);
  EXPECT_EQ(read, names);
  ExpectSameSums(sums, SettleSummary(summary), "loaded");

  std::string other = bytes;
  other[8] = 2;  // version 2
  EXPECT_EQ(load(other), StateProblem::OtherVersion);
  EXPECT_EQ(version, 2u);
  EXPECT_EQ(load("BIMIXPOOL and more"), StateProblem::NotAState);
  EXPECT_EQ(load(""), StateProblem::NotAState);
  // Every byte changed, and every shorter length, is found.
  for (size_t k = 12; k < bytes.size(); ++k) {
    other = bytes;
    other[k] = char(other[k] ^ 0x10);
    EXPECT_EQ(load(other), StateProblem::Damaged) << k;
  }
  for (size_t length = 8; length < bytes.size(); ++length)
    EXPECT_NE(load(bytes.substr(0, length)), StateProblem::None) << length;
  EXPECT_EQ(load(bytes + "x"), StateProblem::Damaged);
}

// A few rows whose statistics are known: the layout of the finish.
TEST(SummaryTest, TheFinishWritesEachValueRoundedOnce) {
  struct Case {
    std::vector<std::vector<std::string>> Rows;
    std::string Layout;
    std::vector<SummaryFindingKind> Findings;
  };
  const Case cases[] = {
      {{{"1", "2"}, {"2", "4"}, {"4", "5"}},
       "  2.3333333333  3.6666666667\r\n  1.5275252317  1.5275252317\r\n  1.0000000000  0.9285714286\r\n"
       "  0.9285714286  1.0000000000\r\n 3\r\n",
       {}},
      // A constant column: SD 0, its correlations 0.
      {{{"-0.5", "7"}, {"1.25", "7"}},
       "  0.3750000000  7.0000000000\r\n  1.2374368671  0.0000000000\r\n  1.0000000000  0.0000000000\r\n"
       "  0.0000000000  1.0000000000\r\n 2\r\n",
       {SummaryFindingKind::NoSpread}},
      // One row.
      {{{"3", "1E-3"}},
       "  3.0000000000  0.0010000000\r\n  0.0000000000  0.0000000000\r\n  1.0000000000  0.0000000000\r\n"
       "  0.0000000000  1.0000000000\r\n 1\r\n",
       {SummaryFindingKind::OneRow}},
  };
  for (const Case& c : cases) {
    Summary summary;
    StartSummary(summary, int(c.Rows[0].size()), true);
    for (const auto& texts : c.Rows) {
      std::vector<ExactNumber> numbers;
      for (const std::string& text : texts) numbers.push_back(NumberOf(text));
      std::vector<Observation> row;
      for (const ExactNumber& number : numbers) row.push_back(ObservationOf(number));
      AddSummaryRow(summary, row.data());
    }
    SummaryValues values;
    std::vector<SummaryFinding> findings;
    FinishSummary(SettleSummary(summary), values, findings);
    std::string text;
    LaySummary(values, 10, text);
    EXPECT_EQ(text, c.Layout);
    ASSERT_EQ(findings.size(), c.Findings.size());
    for (size_t k = 0; k < findings.size(); ++k) EXPECT_EQ(findings[k].Kind, c.Findings[k]);
  }
}

}  // namespace
