// The summaries and tables of the public C API, through bimix.h alone: the
// message of every error of raw data with its row and field, rows from
// texts and from doubles of any strides, the merge and its refusals, the
// saved state and the refusal of another version, of damaged bytes and of
// other variables, the notes of the finish, and a file read in pieces by
// several parts, and a table's columns and the index's name.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "bimix.h"

namespace {

std::string TextOf(const bimix_error& error) {
  std::string text(bimix_error_text(&error, nullptr, 0), '\0');
  bimix_error_text(&error, text.data(), text.size() + 1);
  return text;
}

std::string Format(const bimix_summary* summary, int decimals = 10, const bimix_hooks* hooks = nullptr) {
  bimix_error error;
  size_t length = 0;
  if (bimix_summary_format(summary, BIMIX_FORM_LAYOUT, decimals, nullptr, nullptr, 0, &length, &error) !=
      BIMIX_BAD_ARGUMENT)
    return TextOf(error);
  std::string text(length, '\0');
  if (bimix_summary_format(summary, BIMIX_FORM_LAYOUT, decimals, hooks, text.data(), text.size(), &length, &error) !=
      BIMIX_OK)
    return TextOf(error);
  return text;
}

struct TableCase {
  const char* Bytes;
  bimix_table_options Options;
  const char* Message;  // of the failure, or the layout of the one group
};

// The message of reading a table that fails.
std::string TableOutcome(const TableCase& c) {
  bimix_error error;
  bimix_table* table = bimix_table_new(&c.Options, &error);
  if (table == nullptr) return TextOf(error);
  std::string outcome;
  if (bimix_table_add_bytes(table, c.Bytes, strlen(c.Bytes), "t.csv", &error) != BIMIX_OK) {
    outcome = TextOf(error);
  } else {
    const size_t groups = bimix_table_groups(table);
    outcome = groups == 1 ? Format(bimix_table_group(table, 0)) : std::to_string(groups) + " groups";
  }
  bimix_table_free(table);
  return outcome;
}

const char* const XY[] = {"x", "y"};
const char* const Third[] = {"3"};

TEST(SummaryApiTest, EveryFailureOfATableNamesItsPlace) {
  const TableCase cases[] = {
      {"x,y\n1,2\n3,abc\n", {}, "'t.csv': line 3, column 3 (byte 11): row 2, field 2 'y': not a number: 'abc'"},
      {"x,y\r\n1,2\r\n,4\r\n", {}, "'t.csv': line 3, column 1 (byte 11): row 2, field 1 'x': a missing value"},
      {"x,y\n1,2\n3,NA\n", {}, "'t.csv': line 3, column 3 (byte 11): row 2, field 2 'y': a missing value"},
      {"x,y\n1,2\n-Inf,1\n", {}, "'t.csv': line 3, column 1 (byte 9): row 2, field 1 'x': an infinity: '-Inf'"},
      {"x,y\n1,2\n3\n", {}, "'t.csv': line 3, column 1 (byte 9): row 2: 1 field, where the first record has 2"},
      {"x,y\n1,2\n3,4,5\n", {}, "'t.csv': line 3, column 1 (byte 9): row 2: 3 fields, where the first record has 2"},
      {"x,y\n1,2\n3,4\"\n", {},
       "'t.csv': line 3, column 4 (byte 12): row 2, field 2 'y': a quote in a field that does not begin with one"},
      {"x,y\n1,\"2\"x\n", {},
       "'t.csv': line 2, column 6 (byte 10): row 1, field 2 'y': a byte after the closing quote of a field"},
      {"x,y\n1,2\n\"3\n,4\n", {},
       "'t.csv': line 3, column 1 (byte 9): row 2, field 1 'x': a quoted field that is not closed before the end of "
       "the file"},
      // A quoted field's line ends count as the editor's lines.
      {"x,y,t\n1,2,\"a\r\nb\"\n3,.,c\n", {}, "'t.csv': line 4, column 3 (byte 20): row 2, field 2 'y': not a number: '.'"},
      {"x,y\n", {}, "'t.csv': no rows to summarise"},
      {"x,y\n", {0, 0, XY, 2, nullptr, 0}, "0 groups"},
      {"", {}, "'t.csv': the file is empty: there is no header"},
      {"a,b\nx,y\n", {}, "'t.csv': no column holds numbers in the first 1000 rows (name the columns to summarise)"},
      {"x,y\n1,2\n", {0, 0, XY + 1, 1, "g", 0}, "'t.csv': no column 'g'"},
      {"x,y,y\n1,2,3\n", {0, 0, XY, 2, nullptr, 0}, "'t.csv': two columns are named 'y'"},
      {"x;y\n1;2\n3;4\n", {';', 0, nullptr, 0, nullptr, 0},
       "  2.0000000000  3.0000000000\r\n  1.4142135624  1.4142135624\r\n  1.0000000000  1.0000000000\r\n"
       "  1.0000000000  1.0000000000\r\n 2\r\n"},
      // Without a header the first record is data; a missing value left out.
      {"1,2\n\n3,4\nNaN,9\n", {0, 1, nullptr, 0, nullptr, 1},
       "  2.0000000000  3.0000000000\r\n  1.4142135624  1.4142135624\r\n  1.0000000000  1.0000000000\r\n"
       "  1.0000000000  1.0000000000\r\n 2\r\n"},
      // A broken first record of a table without a header: its break is told.
      {"1,\"x\"y,3\n4,5,6\n", {0, 1, Third, 1, nullptr, 0},
       "'t.csv': line 1, column 6 (byte 6): row 1, field 2 '2': a byte after the closing quote of a field"},
      {"\"1\";\"2\"\r\n3;NA\r\n", {0, 1, nullptr, 0, nullptr, 0},
       "'t.csv': line 1, column 4 (byte 4): row 1, field 1 '1': a byte after the closing quote of a field"},
      {"x,y\n1,2\n", {0, 0, XY, 0, nullptr, 0}, "bad argument: columns is given without a column"},
      {"x,y\n1,2\n", {'"', 0, nullptr, 0, nullptr, 0},
       "bad argument: the delimiter 34 is not a byte other than a quote, CR and LF"},
  };
  for (const TableCase& c : cases) EXPECT_EQ(TableOutcome(c), c.Message) << c.Bytes;
}

TEST(SummaryApiTest, RowsFromTextsAndDoublesOfAnyStrides) {
  bimix_error error;
  // Three rows of two variables, as texts and as doubles in either order.
  bimix_summary* texts = bimix_summary_new(2, XY, &error);
  const char* rows[3][2] = {{"1", " 2.50"}, {"2", "4"}, {"4.0", "5E0"}};
  for (auto& row : rows) ASSERT_EQ(bimix_summary_add_texts(texts, row, nullptr, &error), BIMIX_OK);
  const double byRow[] = {1, 2.5, 2, 4, 4, 5};
  const double byColumn[] = {1, 2, 4, 2.5, 4, 5};
  bimix_summary* doubles = bimix_summary_new(2, XY, &error);
  ASSERT_EQ(bimix_summary_add_doubles(doubles, byRow, 3, 2, 1, &error), BIMIX_OK);
  bimix_summary* columns = bimix_summary_new(2, XY, &error);
  ASSERT_EQ(bimix_summary_add_doubles(columns, byColumn, 3, 1, 3, &error), BIMIX_OK);
  const std::string layout =
      "  2.3333333333  3.8333333333\r\n  1.5275252317  1.2583057392\r\n  1.0000000000  0.9538209665\r\n"
      "  0.9538209665  1.0000000000\r\n 3\r\n";
  EXPECT_EQ(Format(texts), layout);
  EXPECT_EQ(Format(doubles), layout);
  EXPECT_EQ(Format(columns), layout);
  EXPECT_EQ(bimix_summary_rows(texts), 3u);

  // A missing value fails, or is left out and counted.
  const char* missing[2] = {"NA", "1"};
  EXPECT_EQ(bimix_summary_add_texts(texts, missing, nullptr, &error), BIMIX_BAD_VALUE);
  EXPECT_EQ(TextOf(error), "row 1, variable 1 'x': a missing value");
  const double bad[] = {1, 2, 3, std::numeric_limits<double>::quiet_NaN(), 5, -HUGE_VAL};
  EXPECT_EQ(bimix_summary_add_doubles(doubles, bad, 3, 2, 1, &error), BIMIX_BAD_VALUE);
  EXPECT_EQ(TextOf(error), "row 2, variable 2 'y': a missing value");
  EXPECT_EQ(bimix_summary_rows(doubles), 4u);  // the row before the failing one
  bimix_summary_set_drop_missing(doubles, 1);
  EXPECT_EQ(bimix_summary_add_doubles(doubles, bad + 2, 2, 2, 1, &error), BIMIX_BAD_VALUE);
  EXPECT_EQ(TextOf(error), "row 2, variable 2 'y': an infinity: '-inf'");
  EXPECT_EQ(bimix_summary_dropped(doubles), 1u);
  const char* word[2] = {"1", "1,5"};
  EXPECT_EQ(bimix_summary_add_texts(texts, word, nullptr, &error), BIMIX_BAD_VALUE);
  EXPECT_EQ(TextOf(error), "row 1, variable 2 'y': not a number: '1,5'");
  bimix_summary_free(texts);
  bimix_summary_free(doubles);
  bimix_summary_free(columns);
}

// Columns of doubles and of texts in one call give the rows' summary, and a
// table's rules for a text and for the columns it chooses are the core's.
TEST(SummaryApiTest, ColumnsOfDoublesAndTextsAndTheCoresRulesForTexts) {
  bimix_error error;
  const double x[] = {1, 2, 4};
  const char* y[] = {" 2.50", "4", nullptr};
  const size_t lengths[] = {5, 1, 0};
  bimix_summary* summary = bimix_summary_new(2, XY, &error);
  const bimix_column columns[2] = {{x, 1, nullptr, nullptr}, {nullptr, 0, y, lengths}};
  EXPECT_EQ(bimix_summary_add_columns(summary, 3, columns, &error), BIMIX_BAD_VALUE);
  EXPECT_EQ(TextOf(error), "row 3, variable 2 'y': a missing value");
  EXPECT_EQ(bimix_summary_rows(summary), 2u);
  const char* last[] = {"5E0"};
  const bimix_column rest[2] = {{x + 2, 1, nullptr, nullptr}, {nullptr, 0, last, nullptr}};
  ASSERT_EQ(bimix_summary_add_columns(summary, 1, rest, &error), BIMIX_OK);
  EXPECT_EQ(Format(summary),
            "  2.3333333333  3.8333333333\r\n  1.5275252317  1.2583057392\r\n  1.0000000000  0.9538209665\r\n"
            "  0.9538209665  1.0000000000\r\n 3\r\n");
  bimix_summary_free(summary);

  const struct {
    const char* Text;
    int Kind;
  } texts[] = {{"1.5", BIMIX_TEXT_NUMBER}, {" -2E$A ", BIMIX_TEXT_NUMBER}, {"", BIMIX_TEXT_MISSING},
               {"NaN", BIMIX_TEXT_MISSING}, {"-Infinity", BIMIX_TEXT_INFINITE}, {".", BIMIX_TEXT_NOT_A_NUMBER},
               {"1,5", BIMIX_TEXT_NOT_A_NUMBER}, {"N/A", BIMIX_TEXT_NOT_A_NUMBER}};
  for (const auto& t : texts) EXPECT_EQ(bimix_classify_text(t.Text, strlen(t.Text)), t.Kind) << t.Text;

  // Row by row: a column's first value that is not missing decides.
  const char* rows[] = {"a", "", "NA", "1", "x", nullptr, "2", "inf", "", "3", "y", ""};
  int chosen[4];
  ASSERT_EQ(bimix_table_choose_columns(3, 4, rows, nullptr, chosen, &error), BIMIX_OK);
  EXPECT_EQ(std::vector<int>(chosen, chosen + 4), (std::vector<int>{0, 1, 1, 1}));
  ASSERT_EQ(bimix_table_choose_columns(1, 4, rows, nullptr, chosen, &error), BIMIX_OK);
  EXPECT_EQ(std::vector<int>(chosen, chosen + 4), (std::vector<int>{0, 0, 0, 1}));
}

TEST(SummaryApiTest, AMergeAndALoadRefuseOtherVariables) {
  bimix_error error;
  const char* ab[] = {"a", "b"};
  bimix_summary* x = bimix_summary_new(2, XY, &error);
  bimix_summary* other = bimix_summary_new(2, ab, &error);
  bimix_summary* unnamed = bimix_summary_new(2, nullptr, &error);
  bimix_summary* three = bimix_summary_new(3, nullptr, &error);
  EXPECT_EQ(bimix_summary_merge(x, other, &error), BIMIX_MISMATCH);
  EXPECT_EQ(bimix_summary_merge(x, unnamed, &error), BIMIX_MISMATCH);
  EXPECT_EQ(bimix_summary_merge(unnamed, three, &error), BIMIX_MISMATCH);
  EXPECT_EQ(TextOf(error), "3 variables, where 2 were expected");

  const char* row[2] = {"1.25", "-3"};
  ASSERT_EQ(bimix_summary_add_texts(x, row, nullptr, &error), BIMIX_OK);
  const double values[] = {0.1, 7};
  ASSERT_EQ(bimix_summary_add_doubles(x, values, 1, 2, 1, &error), BIMIX_OK);
  size_t length = 0;
  EXPECT_EQ(bimix_summary_save(x, nullptr, 0, &length, &error), BIMIX_BAD_ARGUMENT);
  std::string state(length, '\0');
  ASSERT_EQ(bimix_summary_save(x, state.data(), state.size(), &length, &error), BIMIX_OK);

  bimix_summary* loaded = bimix_summary_load(state.data(), state.size(), 2, &error);
  ASSERT_NE(loaded, nullptr) << TextOf(error);
  EXPECT_STREQ(bimix_summary_name(loaded, 2), "y");
  EXPECT_EQ(Format(loaded, 26), Format(x, 26));
  // Merged with itself: the rows twice.
  ASSERT_EQ(bimix_summary_merge(loaded, x, &error), BIMIX_OK);
  EXPECT_EQ(bimix_summary_rows(loaded), 4u);

  EXPECT_EQ(bimix_summary_load(state.data(), state.size(), 3, &error), nullptr);
  EXPECT_EQ(TextOf(error), "2 variables, where 3 were expected");
  std::string version = state;
  version[8] = 9;
  EXPECT_EQ(bimix_summary_load(version.data(), version.size(), BIMIX_INFER, &error), nullptr);
  EXPECT_EQ(error.kind, BIMIX_BAD_STATE);
  EXPECT_EQ(error.number, BIMIX_STATE_VERSION);
  EXPECT_EQ(TextOf(error), "not a summary state it can read: a state of version 9, and this library reads version 1");
  std::string damaged = state;
  damaged[damaged.size() / 2] ^= 1;
  EXPECT_EQ(bimix_summary_load(damaged.data(), damaged.size(), BIMIX_INFER, &error), nullptr);
  EXPECT_EQ(error.number, BIMIX_STATE_DAMAGED);
  EXPECT_EQ(bimix_summary_load("x,y\n1,2\n", 8, BIMIX_INFER, &error), nullptr);
  EXPECT_EQ(error.number, BIMIX_STATE_NOT_A_STATE);
  for (bimix_summary* s : {x, other, unnamed, three, loaded}) bimix_summary_free(s);
}

struct Notes {
  std::vector<int> Codes;
  std::vector<std::string> Texts;
};

void TakeNote(void* context, const bimix_finding* finding) {
  Notes& notes = *static_cast<Notes*>(context);
  notes.Codes.push_back(finding->code);
  notes.Texts.push_back(finding->text);
}

TEST(SummaryApiTest, TheFinishTellsWhatIsUndefined) {
  bimix_error error;
  bimix_summary* summary = bimix_summary_new(2, XY, &error);
  const char* row[2] = {"3", "1"};
  ASSERT_EQ(bimix_summary_add_texts(summary, row, nullptr, &error), BIMIX_OK);
  Notes notes;
  const bimix_hooks hooks{nullptr, TakeNote, &notes};
  EXPECT_EQ(Format(summary, 2, &hooks), "  3.00  1.00\r\n  0.00  0.00\r\n  1.00  0.00\r\n  0.00  1.00\r\n 1\r\n");
  EXPECT_EQ(notes.Codes, std::vector<int>{BIMIX_NOTE_ONE_ROW});
  const char* next[2] = {"4", "1"};
  ASSERT_EQ(bimix_summary_add_texts(summary, next, nullptr, &error), BIMIX_OK);
  notes = Notes{};
  EXPECT_EQ(Format(summary, 2, &hooks), "  3.50  1.00\r\n  0.71  0.00\r\n  1.00  0.00\r\n  0.00  1.00\r\n 2\r\n");
  ASSERT_EQ(notes.Codes, std::vector<int>{BIMIX_NOTE_NO_SPREAD});
  EXPECT_EQ(notes.Texts[0].substr(0, 41), "variable 2 'y' has no spread (all its val");
  // The same statistics as a sample, its text read back.
  bimix_stats* stats = bimix_summary_stats(summary, 10, &error);
  ASSERT_NE(stats, nullptr) << TextOf(error);
  EXPECT_EQ(bimix_stats_double(stats, BIMIX_MEAN, 1, 0), 3.5);
  EXPECT_EQ(bimix_stats_double(stats, BIMIX_SIZE, 0, 0), 2.0);
  bimix_stats_free(stats);
  bimix_summary* none = bimix_summary_new(1, nullptr, &error);
  EXPECT_EQ(Format(none), "no rows to summarise");
  bimix_summary_free(none);
  bimix_summary_free(summary);
}

// A file read in pieces by two parts, the pieces accounted in order.
TEST(SummaryApiTest, PartsOfAFileGiveWhatTheWholeGives) {
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("summary_api_" + std::to_string(getpid()) + ".csv");
  std::string bytes = "g,x,y\n";
  for (int r = 0; r < 20000; ++r)
    bytes += std::string(r % 3 == 0 ? "\"a,1\"" : "b") + "," + std::to_string(r % 97) + "." + std::to_string(r % 7) +
             "," + std::to_string(r * 31 % 1000) + "\n";
  std::ofstream(path, std::ios::binary) << bytes;
  bimix_error error;
  const bimix_table_options options{0, 0, nullptr, 0, "g", 0};
  bimix_table* whole = bimix_table_new(&options, &error);
  ASSERT_EQ(bimix_table_add_path(whole, path.c_str(), nullptr, &error), BIMIX_OK) << TextOf(error);

  bimix_table* table = bimix_table_new(&options, &error);
  ASSERT_EQ(bimix_table_open_path(table, path.c_str(), nullptr, &error), BIMIX_OK);
  bimix_table* parts[2] = {bimix_table_part(table, &error), bimix_table_part(table, &error)};
  int k = 0;
  while (bimix_table_piece* piece = bimix_table_next_piece(table, 1000, &error)) {
    EXPECT_EQ(bimix_table_add_piece(parts[k++ % 2], piece, &error), BIMIX_OK);
    EXPECT_EQ(bimix_table_account(table, piece, &error), BIMIX_OK);
    bimix_table_piece_free(piece);
  }
  EXPECT_EQ(error.kind, BIMIX_OK);
  EXPECT_GT(k, 50);
  for (bimix_table* part : parts) {
    EXPECT_EQ(bimix_table_merge(table, part, &error), BIMIX_OK);
    bimix_table_free(part);
  }
  ASSERT_EQ(bimix_table_groups(table), 2u);
  for (size_t g = 0; g < 2; ++g) EXPECT_EQ(Format(bimix_table_group(table, g), 26), Format(bimix_table_group(whole, g), 26));
  size_t length = 0;
  EXPECT_STREQ(bimix_table_group_value(table, 0, &length), "a,1");
  char name[64];
  EXPECT_EQ(bimix_table_group_file(table, 0, ".txt", name, sizeof name), 7u);
  EXPECT_STREQ(name, "a_1.txt");
  std::string index(256, '\0');
  ASSERT_EQ(bimix_table_index(table, ".txt", index.data(), index.size(), &length, &error), BIMIX_OK);
  index.resize(length);
  EXPECT_EQ(index, "group,file,rows\r\n\"a,1\",a_1.txt,6667\r\nb,b.txt,13333\r\n");
  bimix_table_free(table);
  bimix_table_free(whole);
  std::filesystem::remove(path);
}

// Every column of the file read last, chosen or not (the group column, a
// column of words), named by the header or numbered without one; known
// once the header is read, also when the table then fails.
TEST(SummaryApiTest, ATableTellsEveryColumnOfItsFile) {
  struct Case {
    const char* Bytes;
    bimix_table_options Options;
    std::vector<std::string> Columns;
  };
  const char* const missing[] = {"z"};
  const Case cases[] = {
      {"site,\"a,b\",word\r\nx,1,w\r\n", {0, 0, nullptr, 0, "site", 0}, {"site", "a,b", "word"}},
      {"1\t2\n3\t4\n", {'\t', 1, nullptr, 0, nullptr, 0}, {"1", "2"}},
      {"x,y\n1,2\n", {0, 0, missing, 1, nullptr, 0}, {"x", "y"}},
      {"", {0, 0, nullptr, 0, nullptr, 0}, {}},
  };
  for (const Case& c : cases) {
    bimix_error error;
    bimix_table* table = bimix_table_new(&c.Options, &error);
    EXPECT_EQ(bimix_table_columns(table), 0u);
    bimix_table_add_bytes(table, c.Bytes, strlen(c.Bytes), "t.csv", &error);
    std::vector<std::string> columns;
    for (size_t i = 1; i <= bimix_table_columns(table); ++i) columns.push_back(bimix_table_column_name(table, i));
    EXPECT_EQ(columns, c.Columns) << c.Bytes;
    EXPECT_EQ(bimix_table_column_name(table, 0), nullptr);
    EXPECT_EQ(bimix_table_column_name(table, columns.size() + 1), nullptr);
    bimix_table_free(table);
  }
  EXPECT_EQ(bimix_table_columns(nullptr), 0u);
  // The index keeps its own name: a group of that name is told apart.
  EXPECT_STREQ(bimix_table_index_file(), "index.csv");
  bimix_error error;
  const bimix_table_options byGroup{0, 0, nullptr, 0, "g", 0};
  bimix_table* table = bimix_table_new(&byGroup, &error);
  const char bytes[] = "g,x\nindex,1\n";
  ASSERT_EQ(bimix_table_add_bytes(table, bytes, strlen(bytes), "t.csv", &error), BIMIX_OK) << TextOf(error);
  char name[64];
  bimix_table_group_file(table, 0, ".csv", name, sizeof name);
  EXPECT_STRNE(name, bimix_table_index_file());
  bimix_table_free(table);
}

}  // namespace
