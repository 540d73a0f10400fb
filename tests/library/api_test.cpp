// The public C API on the shared library, through bimix.h alone: the
// message of every kind of error, the place of every failure, the values
// and views of a sample, the pair read back as written, the chain's lock
// step, the hooks, and what the entry points do with bad arguments and with
// an exception thrown through them.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cfenv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "bimix.h"

namespace {

struct StatsFree {
  void operator()(bimix_stats* stats) const { bimix_stats_free(stats); }
};
using Stats = std::unique_ptr<bimix_stats, StatsFree>;

std::string TextOf(const bimix_error& error) {
  char text[8192];
  bimix_error_text(&error, text, sizeof text);
  return text;
}

Stats Read(const std::string& bytes, int n, bimix_error& error, const char* name = "a.txt",
           const bimix_hooks* hooks = nullptr) {
  return Stats(bimix_stats_read_bytes(bytes.data(), bytes.size(), name, n, hooks, &error));
}

// The message of reading bytes that must fail.
std::string ReadFailure(const std::string& bytes, int n, const char* name = "a.txt") {
  bimix_error error;
  Stats stats = Read(bytes, n, error, name);
  return stats ? std::string("(read)") : TextOf(error);
}

std::string Layout(const bimix_stats* stats) {
  std::string text(1 << 16, '\0');
  size_t length = 0;
  bimix_error error;
  if (bimix_stats_format_bimixd(stats, text.data(), text.size(), &length, &error) != BIMIX_OK) return TextOf(error);
  text.resize(length);
  return text;
}

class ScratchFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    char name[] = "/tmp/bimix-api.XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    Folder = name;
  }
  void TearDown() override { std::filesystem::remove_all(Folder); }
  std::string Path(const std::string& name) const { return Folder + "/" + name; }
  void WriteFile(const std::string& name, const std::string& bytes) const {
    std::ofstream(Path(name), std::ios::binary) << bytes;
  }
  std::string Folder;
};

// A sample of n variables in the written layout with the given size.
std::string SampleText(int n, const std::string& size, double mean = 1.5) {
  std::string text;
  for (int i = 0; i < n; ++i) text += " " + std::to_string(mean + i);
  text += "\r\n";
  for (int i = 0; i < n; ++i) text += " 2.25";
  text += "\r\n";
  for (int j = 0; j < n; ++j) {
    for (int i = 0; i < n; ++i) text += i == j ? " 1" : " 0.5";
    text += "\r\n";
  }
  return text + " " + size + "\r\n";
}

// ------------------------------------------------------------------------
// The message of every kind of error.

void ThrowOnNote(void* context, const bimix_finding*) {
  const int what = *static_cast<const int*>(context);
  if (what == 0) throw std::bad_alloc();
  throw std::runtime_error("boom");
}

int AlwaysInterrupted(void*) { return 1; }

TEST(ErrorTextTest, EveryKindHasItsOneLineMessage) {
  struct Case {
    const char* Label;
    std::function<std::string()> Make;
    std::string Expected;
  };
  const std::string good = SampleText(2, "10");
  auto pairOf = [](const std::string& a, const std::string& b, int n) {
    bimix_error error;
    Stats first = Read(a, n, error);
    if (!first) return TextOf(error);
    Stats second = Read(b, n, error, "b.txt");
    if (!second) return TextOf(error);
    Stats pooled(bimix_stats_pool_pair(first.get(), second.get(), &error));
    return pooled ? std::string("(pooled)") : TextOf(error);
  };
  auto poolOf = [](std::vector<std::string> samples, int n) {
    bimix_error error;
    bimix_pool* pool = bimix_pool_new(n);
    std::string text = "(pooled)";
    for (size_t k = 0; k < samples.size(); ++k) {
      const std::string name = "s" + std::to_string(k + 1) + ".txt";
      if (bimix_pool_add_bytes(pool, samples[k].data(), samples[k].size(), name.c_str(), &error) != BIMIX_OK) {
        text = TextOf(error);
        break;
      }
    }
    const char* out;
    size_t length;
    if (text == "(pooled)" && bimix_pool_format(pool, 10, &out, &length, &error) != BIMIX_OK) text = TextOf(error);
    bimix_pool_free(pool);
    return text;
  };
  auto noteThrowing = [&](int what) {
    bimix_hooks hooks{nullptr, ThrowOnNote, &what};
    bimix_error error;
    Stats stats = Read(" 1 2 3 4 5", 1, error, "a.txt", &hooks);
    return stats ? std::string("(read)") : TextOf(error);
  };
  const Case cases[] = {
      {"a bad token", [] { return ReadFailure(" 1.5\r\n 2.5x\r\n 1\r\n 3\r\n", 1); },
       "'a.txt': line 2, column 2 (byte 8): element 2 of 4, standard deviation of variable 1: not a number: '2.5x'"},
      {"a token with bytes beyond 127, while n is inferred", [] { return ReadFailure(" 1 \xa0z 1 3", BIMIX_INFER); },
       "'a.txt': line 1, column 4 (byte 4): element 2: not a number: '\\xA0z'"},
      {"a correlation",
       [] { return ReadFailure(" 1 2 3\r\n 1 1 1\r\n 1 1,5 1\r\n", 3); },
       "'a.txt': line 3, column 4 (byte 20): element 8 of 16, correlation of variables 1 and 2 (matrix line 1, "
       "position 2): not a number: '1,5'"},
      {"an empty line", [] { return ReadFailure(" 0.5 7\r\n 2\r\n\r\n 1\r\n", 2); },
       "'a.txt': line 3, column 1 (byte 13): element 4 of 9, standard deviation of variable 2: not enough elements: "
       "the empty line 3 ends the data (is the number of variables right?)"},
      {"a Ctrl-Z", [] { return ReadFailure(" 1 2\x1a 1 3", 1); },
       "'a.txt': line 1, column 5 (byte 5): element 3 of 4, correlation of variables 1 and 1 (matrix line 1, "
       "position 1): not enough elements: the Ctrl-Z ends the data (is the number of variables right?)"},
      {"the end of the file", [] { return ReadFailure(" 1 2 1\r\n", 1); },
       "'a.txt': line 2, column 1 (byte 9): element 4 of 4, sample size: not enough elements: the file ends (is "
       "the number of variables right?)"},
      {"standard input's label, bytes without a name", [] { return ReadFailure("", 1, "-") + " | " + ReadFailure("x", 0, nullptr); },
       "standard input: line 1, column 1 (byte 1): element 1 of 4, mean of variable 1: not enough elements: the file "
       "ends before its first element | line 1, column 1 (byte 1): element 1 of 1, sample size: not a "
       "number: 'x'"},
      {"a control byte in the name", [] { return ReadFailure("", 0, "a\x01\x7f.txt"); },
       "'a\\x01\\x7F.txt': line 1, column 1 (byte 1): element 1 of 1, sample size: not enough elements: the file ends "
       "before its first element"},
      {"no n of the count", [] { return ReadFailure(" 1 2 3 4 5", BIMIX_INFER); },
       "'a.txt': its 5 elements are not (n + 1)^2 for a number of variables n from 0 to 500: give the number of "
       "variables"},
      {"no n of an empty file", [] { return ReadFailure("", BIMIX_INFER) + " | " + ReadFailure("\r\n\r\n 1 2", BIMIX_INFER); },
       "'a.txt': it holds no elements: the file is empty, or its data end at its first line | 'a.txt': it holds no "
       "elements: the file is empty, or its data end at its first line"},
      {"more elements than the chain's 50 variables have",
       [] {
         std::string many;
         for (int k = 0; k < 2602; ++k) many += " 1";
         bimix_chain* chain = bimix_chain_new(BIMIX_INFER);
         bimix_error error;
         bimix_chain_add_bytes(chain, many.data(), many.size(), "c.txt", &error);
         bimix_chain_free(chain);
         return TextOf(error);
       },
       "'c.txt': it holds more than 2601 elements, (n + 1)^2 for a number of variables n from 0 to 50: give the "
       "number of variables"},
      {"a value beyond the six-byte real", [&] { return pairOf(" 1E400 2\r\n 1 1\r\n 1 .5\r\n .5 1\r\n 10\r\n", good, 2); },
       "'a.txt': line 1, column 2 (byte 2): element 1 of 9, mean of variable 1: runtime error 205: a value beyond the "
       "range of the six-byte real"},
      {"a division by zero", [&] { return pairOf(" 1 1 1 0", " 1 1 1 5", 1); }, "runtime error 200: division by zero"},
      {"an invalid operation", [&] { return pairOf(" 1 0 1 5", " 1 0 1 5", 1); },
       "runtime error 207: an invalid operation of the arithmetic"},
      {"a total beyond 65535", [&] { return pairOf(" 1 2 1 40000", " 1 2 1 40000", 1); },
       "runtime error 215: a total sample size beyond 65535"},
      {"no spread", [&] { return poolOf({" 1 1 0 0 1 0 0 1 5", " 1 1 0 0 1 0 0 1 5"}, 2); },
       "variable 1 has no spread (its pooled variance is 0): its correlations are undefined"},
      {"a size that is not whole", [&] { return poolOf({good, SampleText(2, "1.5")}, BIMIX_INFER); },
       "'s2.txt': element 9 of 9, sample size: '1.5' is not a whole number of at least 1"},
      {"a size too large", [&] { return poolOf({SampleText(2, "1E19")}, 2); },
       "'s1.txt': element 9 of 9, sample size: '1E19' is too large (sizes below 10^19)"},
      {"a total of one", [&] { return poolOf({SampleText(2, "1")}, 2); },
       "the total size is 1: there is no sample standard deviation"},
      {"a short second file", [&] { return pairOf(good, " 1 1 1 5", 2); },
       "'b.txt': line 1, column 9 (byte 9): element 5 of 9, correlation of variables 1 and 1 (matrix line 1, "
       "position 1): not enough elements: the file ends (is the number of variables right?)"},
      {"a pair of different n",
       [&] {
         bimix_error error;
         Stats first = Read(good, 2, error), second = Read(" 1 1 1 5", 1, error, "b.txt");
         Stats pooled(bimix_stats_pool_pair(first.get(), second.get(), &error));
         return TextOf(error);
       },
       "'b.txt': 1 variables, where 2 were expected"},
      {"a bad argument", [] { return ReadFailure("", 501); }, "bad argument: n is 501, not 0 to 500 or BIMIX_INFER"},
      {"memory that ran out", [&] { return noteThrowing(0); }, "'a.txt': out of memory"},
      {"an exception of the library's", [&] { return noteThrowing(1); },
       "'a.txt': an internal error of the library: boom"},
      {"an interrupt",
       [] {
         bimix_hooks hooks{AlwaysInterrupted, nullptr, nullptr};
         bimix_error error;
         Stats stats = Read(" 1 2 3 4", 1, error, "a.txt", &hooks);
         return TextOf(error);
       },
       "'a.txt': interrupted while it was read"},
      {"a missing file", [] {
         bimix_error error;
         Stats stats(bimix_stats_read_path("/nonexistent/b.txt", 1, nullptr, &error));
         return TextOf(error);
       },
       "'/nonexistent/b.txt': cannot open: No such file or directory (error 2)"},
      {"a folder read", [] {
         bimix_error error;
         Stats stats(bimix_stats_read_path("/", 1, nullptr, &error));
         return TextOf(error);
       },
       "'/': cannot read: Is a directory (error 21)"},
      {"a file that cannot be created", [] {
         bimix_error error;
         bimix_write("/nonexistent/out.txt", "x", 1, nullptr, &error);
         return TextOf(error);
       },
       "'/nonexistent/out.txt': cannot create: No such file or directory (error 2)"},
      {"standard output", [] {
         bimix_error error{};
         error.kind = BIMIX_FILE;
         error.number = 9;
         error.operation = BIMIX_OP_WRITE;
         strcpy(error.file, "-");
         return TextOf(error);
       },
       "standard output: cannot write: Bad file descriptor (error 9)"},
      {"a full storage", [] {
         bimix_error error{};
         error.kind = BIMIX_FILE;
         error.number = 101;
         error.operation = BIMIX_OP_WRITE;
         strcpy(error.file, "out.txt");
         return TextOf(error);
       },
       "'out.txt': cannot write: the storage is full (error 101)"},
      {"no error", [] {
         bimix_error error;
         Stats stats = Read(" 1 2 1 3", 1, error);
         return TextOf(error);
       },
       "'a.txt': no error"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.Make(), c.Expected) << c.Label;
}

TEST(ErrorTextTest, IsGivenAsSnprintfGivesIt) {
  bimix_error error;
  Stats stats = Read(" 1 x", 1, error);
  const std::string whole = TextOf(error);
  char small[10];
  EXPECT_EQ(bimix_error_text(&error, small, sizeof small), whole.size());
  EXPECT_EQ(std::string(small), whole.substr(0, 9));
  EXPECT_EQ(bimix_error_text(&error, nullptr, 0), whole.size());
  char meaning[64];
  EXPECT_EQ(bimix_element_meaning(2, 7, meaning, sizeof meaning), strlen("correlation of variables 2 and 1 (matrix line 2, position 1)"));
  EXPECT_STREQ(meaning, "correlation of variables 2 and 1 (matrix line 2, position 1)");
  bimix_element_meaning(2, 10, meaning, sizeof meaning);
  EXPECT_STREQ(meaning, "beyond the sample size");
  EXPECT_EQ(bimix_variables_of_count(2601, 50), 50);
  EXPECT_EQ(bimix_variables_of_count(2601, 49), -1);
  EXPECT_EQ(bimix_variables_of_count(2602, 500), -1);
  EXPECT_EQ(bimix_variables_of_count(1, 0), 0);
  EXPECT_EQ(bimix_variables_of_count(0, 500), -1);
  EXPECT_EQ(bimix_variables_of_count(uint64_t(1) << 62, 2147483647), 2147483647);
}

// ------------------------------------------------------------------------
// Where a failure is: editor lines, byte columns, offsets from 1.

TEST(LocationTest, EveryLineEndAndEveryKindOfLine) {
  struct Case {
    const char* Label;
    std::string Bytes;
    int N;
    int Kind;
    uint64_t Element, Line, Column, Offset;
    int Ending;
  };
  const Case cases[] = {
      {"LF only, the size line", " 1 2\n 3 4\n 1 0\n 0 1\n x\n", 2, BIMIX_BAD_NUMBER, 9, 5, 2, 22, 0},
      {"CR only, a correlation line", " 1 2\r 3 4\r 1 0\r 0 y\r 5\r", 2, BIMIX_BAD_NUMBER, 8, 4, 4, 19, 0},
      {"CR LF, the deviations line", " 1 2\r\n 3 -\r\n", 2, BIMIX_BAD_NUMBER, 4, 2, 4, 10, 0},
      {"mixed, the means line", "\n\r\n\r 1 2 z", 2, BIMIX_BAD_NUMBER, 3, 4, 6, 10, 0},
      {"a lone LF is no empty line for the reader", " 1 2\n\n 3 4\n 1 0\n 0 1\n 5\n", 2, BIMIX_OK, 0, 0, 0, 0, 0},
      {"an empty line after CR LF", " 1 2\r\n\r\n 3 4", 2, BIMIX_NOT_ENOUGH, 3, 2, 1, 7, BIMIX_END_EMPTY_LINE},
      {"an empty line after a lone CR", " 1 2\r\r 3 4", 2, BIMIX_NOT_ENOUGH, 3, 2, 1, 6, BIMIX_END_EMPTY_LINE},
      {"two empty lines at the start", "\r\n\r\n 1", 0, BIMIX_NOT_ENOUGH, 1, 2, 1, 3, BIMIX_END_EMPTY_LINE},
      {"a Ctrl-Z after blanks", " 1 2 3  \x1a 4", 2, BIMIX_NOT_ENOUGH, 4, 1, 9, 9, BIMIX_END_CTRL_Z},
      {"the end after a line end", " 1 2\r\n 3 4\r\n", 2, BIMIX_NOT_ENOUGH, 5, 3, 1, 13, BIMIX_END_OF_FILE},
      {"the end after blanks", " 1 2\n 3 4  ", 2, BIMIX_NOT_ENOUGH, 5, 2, 7, 12, BIMIX_END_OF_FILE},
      {"an empty file", "", 1, BIMIX_NOT_ENOUGH, 1, 1, 1, 1, BIMIX_END_OF_FILE},
  };
  for (const Case& c : cases) {
    bimix_error error;
    Stats stats = Read(c.Bytes, c.N, error);
    EXPECT_EQ(error.kind, c.Kind) << c.Label << ": " << TextOf(error);
    if (c.Kind == BIMIX_OK) continue;
    EXPECT_EQ(error.element, c.Element) << c.Label;
    EXPECT_EQ(error.line, c.Line) << c.Label;
    EXPECT_EQ(error.column, c.Column) << c.Label;
    EXPECT_EQ(error.offset, c.Offset) << c.Label;
    if (c.Kind == BIMIX_NOT_ENOUGH) {
      EXPECT_EQ(error.ending, c.Ending) << c.Label;
    }
    // bimix_locate places the same byte.
    uint64_t line = 0, column = 0;
    ASSERT_EQ(bimix_locate(c.Bytes.data(), c.Bytes.size(), c.Offset, &line, &column), BIMIX_OK);
    EXPECT_EQ(line, c.Line) << c.Label;
    EXPECT_EQ(column, c.Column) << c.Label;
  }
  uint64_t line, column;
  EXPECT_EQ(bimix_locate("ab\r\n", 4, 99, &line, &column), BIMIX_OK);
  EXPECT_EQ(line * 100 + column, 201u);
  EXPECT_EQ(bimix_locate("ab", 2, 0, &line, &column), BIMIX_BAD_ARGUMENT);
}

// A place's line as bytes: every line end, the empty last line, and a line
// past the last refused.
TEST(LocationTest, ALinesSpanIsItsBytesWithoutItsEnd) {
  const std::string bytes = " 1 2\r\n 3\r\r 4\n\n x";
  struct Case {
    uint64_t Line, Start, Count;
  };
  const Case cases[] = {{1, 1, 4}, {2, 7, 2}, {3, 10, 0}, {4, 11, 2}, {5, 14, 0}, {6, 15, 2}};
  for (const Case& c : cases) {
    uint64_t start = 0, count = 99;
    ASSERT_EQ(bimix_line_span(bytes.data(), bytes.size(), c.Line, &start, &count), BIMIX_OK) << c.Line;
    EXPECT_EQ(start * 100 + count, c.Start * 100 + c.Count) << c.Line;
  }
  uint64_t start, count;
  EXPECT_EQ(bimix_line_span(bytes.data(), bytes.size(), 7, &start, &count), BIMIX_BAD_ARGUMENT);
  EXPECT_EQ(bimix_line_span(bytes.data(), bytes.size(), 0, &start, &count), BIMIX_BAD_ARGUMENT);
  // After a last line end there is one more line, empty: where an early end is placed.
  ASSERT_EQ(bimix_line_span("ab\r\n", 4, 2, &start, &count), BIMIX_OK);
  EXPECT_EQ(start * 100 + count, 500u);
}

// A file read through its blocks (64 kB) is placed as its bytes are: a
// failure in a later block, and a token that begins before a block's end.
class BlockPlaceTest : public ScratchFolder {};

TEST_F(BlockPlaceTest, AFileIsPlacedAsItsBytesAcrossBlocks) {
  std::string lines;
  int elements = 0;
  for (; lines.size() < 65536 - 40; elements += 3) lines += " 1\n 2\r 3\r\n";
  // More elements than the file holds before its bad token.
  const int n = int(std::sqrt(double(elements))) + 1;
  for (const size_t at : {size_t(0), size_t(3), size_t(70000)}) {
    std::string bytes = lines + std::string(at, ' ') + "1.5.5";
    WriteFile("big.txt", bytes);
    bimix_error fromBytes, fromFile;
    Stats a = Read(bytes, n, fromBytes);
    Stats b(bimix_stats_read_path(Path("big.txt").c_str(), n, nullptr, &fromFile));
    ASSERT_EQ(fromBytes.kind, BIMIX_BAD_NUMBER);
    EXPECT_EQ(fromFile.kind, BIMIX_BAD_NUMBER);
    EXPECT_EQ(fromFile.offset, fromBytes.offset) << at;
    EXPECT_EQ(fromFile.line, fromBytes.line) << at;
    EXPECT_EQ(fromFile.column, fromBytes.column) << at;
    EXPECT_EQ(fromBytes.offset, lines.size() + at + 1);
  }
}

// ------------------------------------------------------------------------
// Values and their views.

std::string Decimal(const bimix_stats* stats, int field, int i, int j) {
  char text[256];
  bimix_stats_decimal(stats, field, i, j, text, sizeof text);
  return text;
}

TEST(StatsTest, ValuesAreHeldExactlyWithTheirViews) {
  bimix_error error;
  Stats stats = Read(" 0.250 -1.5E-3\r\n 1E$10 .1\r\n 1 0\r\n 0 1\r\n 150.9\r\n", 2, error);
  ASSERT_TRUE(stats);
  EXPECT_EQ(Decimal(stats.get(), BIMIX_MEAN, 1, 0), "25E-2");
  EXPECT_EQ(Decimal(stats.get(), BIMIX_MEAN, 2, 0), "-15E-4");
  EXPECT_EQ(Decimal(stats.get(), BIMIX_SD, 1, 0), "1E16");
  EXPECT_EQ(Decimal(stats.get(), BIMIX_CORRELATION, 2, 1), "0E0");
  EXPECT_EQ(Decimal(stats.get(), BIMIX_SIZE, 0, 0), "1509E-1");
  EXPECT_EQ(Decimal(stats.get(), BIMIX_MEAN, 3, 0), "");
  EXPECT_EQ(bimix_stats_double(stats.get(), BIMIX_SD, 2, 0), 0.1);
  EXPECT_TRUE(std::isnan(bimix_stats_double(stats.get(), BIMIX_CORRELATION, 3, 1)));
  uint8_t bytes[6];
  ASSERT_EQ(bimix_stats_real6(stats.get(), BIMIX_MEAN, 1, 0, bytes, &error), BIMIX_OK);
  EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 6), (std::vector<uint8_t>{0x7F, 0, 0, 0, 0, 0}));
  uint16_t size = 0;
  ASSERT_EQ(bimix_stats_size16(stats.get(), &size, &error), BIMIX_OK);
  EXPECT_EQ(size, 150);
  Stats copy(bimix_stats_copy(stats.get(), &error));
  EXPECT_TRUE(bimix_stats_equal(stats.get(), copy.get()));
  ASSERT_EQ(bimix_stats_set_text(copy.get(), BIMIX_SIZE, 0, 0, "150.90", &error), BIMIX_OK);
  EXPECT_TRUE(bimix_stats_equal(stats.get(), copy.get()));
  ASSERT_EQ(bimix_stats_set_double(copy.get(), BIMIX_CORRELATION, 1, 2, 0.1, &error), BIMIX_OK);
  EXPECT_FALSE(bimix_stats_equal(stats.get(), copy.get()));
  EXPECT_EQ(Decimal(copy.get(), BIMIX_CORRELATION, 1, 2), "1000000000000000055511151231257827021181583404541015625E-55");
  EXPECT_EQ(bimix_stats_double(copy.get(), BIMIX_CORRELATION, 1, 2), 0.1);
  EXPECT_EQ(Decimal(copy.get(), BIMIX_CORRELATION, 2, 1), "0E0");  // its mirror is a value of its own
}

std::string ValueText(const bimix_stats* stats, int field, int i, int decimals) {
  char text[512];
  const size_t length = bimix_stats_text(stats, field, i, 0, decimals, text, sizeof text);
  EXPECT_EQ(length, strlen(text));
  return text;
}

// A value for a person: in full, or rounded as the exact layout writes it.
TEST(StatsTest, AValuesTextIsExactInFullOrRoundedAsTheLayoutWritesIt) {
  bimix_error error;
  Stats stats(bimix_stats_new(9, &error));
  ASSERT_TRUE(stats);
  struct Case {
    const char* Text;
    const char* Full;
    const char* Two;
  };
  const Case cases[] = {
      {"0.250", "0.25", "0.25"},
      {"-1500", "-1500", "-1500.00"},
      {"0", "0", "0.00"},
      {"-0.005", "-0.005", "-0.00"},
      {".125", "0.125", "0.12"},
      {"1E$10", "10000000000000000", "10000000000000000.00"},
      {"1.25E4931", "1.25E+4931", "1.25000000000000000E+4931"},
      {"-3E-4998", "-3E-4998", "-0.00"},
      {"1E-40", "0.0000000000000000000000000000000000000001", "0.00"},
  };
  for (int k = 0; k < 9; ++k) ASSERT_EQ(bimix_stats_set_text(stats.get(), BIMIX_MEAN, k + 1, 0, cases[k].Text, &error), BIMIX_OK);
  for (int k = 0; k < 9; ++k) {
    EXPECT_EQ(ValueText(stats.get(), BIMIX_MEAN, k + 1, 0), cases[k].Full) << cases[k].Text;
    EXPECT_EQ(ValueText(stats.get(), BIMIX_MEAN, k + 1, 2), cases[k].Two) << cases[k].Text;
  }
  // The size as a size is written; no value, or decimals out of range, is an empty text.
  ASSERT_EQ(bimix_stats_set_text(stats.get(), BIMIX_SIZE, 0, 0, "42.0", &error), BIMIX_OK);
  EXPECT_EQ(ValueText(stats.get(), BIMIX_SIZE, 0, 2), "42");
  EXPECT_EQ(ValueText(stats.get(), BIMIX_MEAN, 10, 2), "");
  EXPECT_EQ(ValueText(stats.get(), BIMIX_MEAN, 1, 27), "");
  EXPECT_EQ(bimix_stats_text(stats.get(), BIMIX_MEAN, 6, 0, 0, nullptr, 0), 17u);
}

TEST(StatsTest, NearestDoublesRoundTiesToEvenAndOverflowToInfinity) {
  struct Case {
    const char* Text;
    double Expected;
  };
  const Case cases[] = {
      {"9007199254740993", 9007199254740992.0},  // 2^53 + 1: a tie, to even
      {"9007199254740995", 9007199254740996.0},
      {"4.9406564584124654E-324", 4.9406564584124654e-324},
      {"2.4703282292062328E-324", 4.9406564584124654e-324},  // just above half the least subnormal
      {"2.4703282292062327E-324", 0.0},
      {"1.7976931348623157E308", 1.7976931348623157e308},
      {"1.797693134862315808E308", HUGE_VAL},  // half a unit beyond the largest
      {"-1E400", -HUGE_VAL},
      {"2.2250738585072011E-308", 2.2250738585072011e-308},
  };
  std::feclearexcept(FE_ALL_EXCEPT);
  bimix_error error;
  Stats stats(bimix_stats_new(0, &error));
  for (const Case& c : cases) {
    ASSERT_EQ(bimix_stats_set_text(stats.get(), BIMIX_SIZE, 0, 0, c.Text, &error), BIMIX_OK) << c.Text;
    EXPECT_EQ(bimix_stats_double(stats.get(), BIMIX_SIZE, 0, 0), c.Expected) << c.Text;
  }
  // Every finite double comes back as itself from its exact value.
  for (const double d : {5e-324, 0.1, -1.0 / 3.0, 1e300, 2.2250738585072014e-308, -0.0}) {
    ASSERT_EQ(bimix_stats_set_double(stats.get(), BIMIX_SIZE, 0, 0, d, &error), BIMIX_OK);
    EXPECT_EQ(bimix_stats_double(stats.get(), BIMIX_SIZE, 0, 0), d);
  }
  EXPECT_EQ(bimix_stats_set_double(stats.get(), BIMIX_SIZE, 0, 0, INFINITY, &error), BIMIX_BAD_ARGUMENT);
  // None of it raised a floating-point flag of the caller's.
  EXPECT_EQ(std::fetestexcept(FE_ALL_EXCEPT), 0);
}

TEST(StatsTest, ABuiltSampleIsWrittenInBothLayouts) {
  bimix_error error;
  Stats stats(bimix_stats_new(2, &error));
  ASSERT_TRUE(stats);
  ASSERT_EQ(bimix_stats_set_text(stats.get(), BIMIX_MEAN, 1, 0, "1234.5678", &error), BIMIX_OK);
  ASSERT_EQ(bimix_stats_set_double(stats.get(), BIMIX_MEAN, 2, 0, -3.25, &error), BIMIX_OK);
  ASSERT_EQ(bimix_stats_set_text(stats.get(), BIMIX_SD, 1, 0, "2.5", &error), BIMIX_OK);
  ASSERT_EQ(bimix_stats_set_text(stats.get(), BIMIX_SD, 2, 0, ".125", &error), BIMIX_OK);
  ASSERT_EQ(bimix_stats_set_text(stats.get(), BIMIX_CORRELATION, 1, 2, "-0.4321", &error), BIMIX_OK);
  ASSERT_EQ(bimix_stats_set_text(stats.get(), BIMIX_CORRELATION, 2, 1, "-0.4321", &error), BIMIX_OK);
  ASSERT_EQ(bimix_stats_set_text(stats.get(), BIMIX_SIZE, 0, 0, "150", &error), BIMIX_OK);
  // BimixD's worked example, from the six-byte views.
  EXPECT_EQ(Layout(stats.get()),
            " 1234.5678000003 -3.2500000000\r\n  2.5000000000  0.1250000000\r\n"
            "  1.0000000000 -0.4321000000\r\n -0.4321000000  1.0000000000\r\n 150\r\n");
  std::string exact(4096, '\0');
  size_t length = 0;
  ASSERT_EQ(bimix_stats_format_exact(stats.get(), 2, exact.data(), exact.size(), &length, &error), BIMIX_OK);
  EXPECT_EQ(exact.substr(0, length),
            " 1234.57 -3.25\r\n  2.50  0.12\r\n  1.00 -0.43\r\n -0.43  1.00\r\n 150\r\n");  // 0.125: ties to even
  ASSERT_EQ(bimix_stats_set_text(stats.get(), BIMIX_SIZE, 0, 0, "150.905", &error), BIMIX_OK);
  ASSERT_EQ(bimix_stats_format_exact(stats.get(), 2, exact.data(), exact.size(), &length, &error), BIMIX_OK);
  EXPECT_EQ(exact.substr(length - 11, 11), "\r\n 150.90\r\n");
  // Too little room: the room needed.
  EXPECT_EQ(bimix_stats_format_exact(stats.get(), 2, exact.data(), 3, &length, &error), BIMIX_BAD_ARGUMENT);
  EXPECT_EQ(length, 67u);
  EXPECT_EQ(bimix_stats_format_bimixd(stats.get(), nullptr, 0, &length, &error), BIMIX_BAD_ARGUMENT);
  EXPECT_EQ(length, 128u);
}

// ------------------------------------------------------------------------
// The pair read back as written, and the chain.

TEST(PairTest, AResultIsItsWrittenTextReadBack) {
  bimix_error error;
  Stats tiny = Read(" -4E-11 1\r\n 1 1\r\n 1 .5\r\n .5 1\r\n 3\r\n", 2, error);
  Stats pooled(bimix_stats_pool_pair(tiny.get(), tiny.get(), &error));
  ASSERT_TRUE(pooled) << TextOf(error);
  const std::string written = Layout(pooled.get());
  EXPECT_EQ(written.substr(0, 15), " -0.0000000000 ");
  // The value is that of the text, zero; the format gives the run's bytes.
  EXPECT_EQ(Decimal(pooled.get(), BIMIX_MEAN, 1, 0), "0E0");
  Stats again = Read(written, 2, error);
  EXPECT_TRUE(bimix_stats_equal(pooled.get(), again.get()));
  EXPECT_EQ(Layout(again.get()).substr(0, 15), "  0.0000000000 ");
  // Changed, it is no longer the run's bytes.
  ASSERT_EQ(bimix_stats_set_text(pooled.get(), BIMIX_MEAN, 1, 0, "0", &error), BIMIX_OK);
  EXPECT_EQ(Layout(pooled.get()).substr(0, 15), "  0.0000000000 ");
}

std::string Image(const bimix_stats* stats) {
  size_t length = 0;
  bimix_error error;
  EXPECT_EQ(bimix_stats_image(stats, nullptr, 0, &length, &error), BIMIX_BAD_ARGUMENT);
  std::string image(length, '\0');
  EXPECT_EQ(bimix_stats_image(stats, image.data(), image.size(), &length, &error), BIMIX_OK) << TextOf(error);
  return image;
}

TEST(ImageTest, ASampleIsMadeAgainAsItWas) {
  bimix_error error;
  // Read: exact values, a long token's own six-byte view, a value beyond
  // the six-byte range with its place, the name.
  const std::string text = " 0.250 1E39\r\n 1.00000000000000000000000000000000001 2\r\n 1 .5\r\n .5 1\r\n 7\r\n";
  Stats read = Read(text, 2, error, "caf\xe9.txt");
  ASSERT_TRUE(read) << TextOf(error);
  Stats again(bimix_stats_from_image(Image(read.get()).data(), Image(read.get()).size(), &error));
  ASSERT_TRUE(again) << TextOf(error);
  EXPECT_TRUE(bimix_stats_equal(read.get(), again.get()));
  EXPECT_EQ(Image(again.get()), Image(read.get()));
  uint8_t first[6], second[6];
  ASSERT_EQ(bimix_stats_real6(read.get(), BIMIX_SD, 1, 0, first, &error), BIMIX_OK);
  ASSERT_EQ(bimix_stats_real6(again.get(), BIMIX_SD, 1, 0, second, &error), BIMIX_OK);
  EXPECT_EQ(0, memcmp(first, second, 6));
  EXPECT_EQ(bimix_stats_real6(again.get(), BIMIX_MEAN, 2, 0, second, &error), BIMIX_ARITHMETIC);
  EXPECT_EQ(TextOf(error), "'caf\xe9.txt': line 1, column 8 (byte 8): element 2 of 9, mean of variable 2: "
                           "runtime error 205: a value beyond the range of the six-byte real");
  // A result of the pair keeps the bytes its run wrote.
  Stats tiny = Read(" -4E-11 1\r\n 1 1\r\n 1 .5\r\n .5 1\r\n 3\r\n", 2, error);
  Stats pooled(bimix_stats_pool_pair(tiny.get(), tiny.get(), &error));
  ASSERT_TRUE(pooled) << TextOf(error);
  const std::string image = Image(pooled.get());
  Stats made(bimix_stats_from_image(image.data(), image.size(), &error));
  ASSERT_TRUE(made) << TextOf(error);
  EXPECT_EQ(Layout(made.get()), Layout(pooled.get()));
  EXPECT_EQ(Layout(made.get()).substr(0, 15), " -0.0000000000 ");
  // Anything else is refused: cut, changed, or with bytes after it.
  for (const std::string& bad : {image.substr(0, image.size() - 1), "x" + image, image + "\n",
                                 std::string("bimix-stats 1 1 4\n"), std::string()}) {
    EXPECT_EQ(bimix_stats_from_image(bad.data(), bad.size(), &error), nullptr);
    EXPECT_EQ(error.kind, BIMIX_BAD_ARGUMENT);
  }
}

TEST(ErrorTextTest, AFullDiskHasTheSystemsOwnNumber) {
  bimix_error error{};
  error.kind = BIMIX_FILE;
  error.number = 101;
  EXPECT_EQ(bimix_error_system_number(&error), ENOSPC);
  error.number = ENOENT;
  EXPECT_EQ(bimix_error_system_number(&error), ENOENT);
  error.kind = BIMIX_BAD_NUMBER;
  error.number = 106;
  EXPECT_EQ(bimix_error_system_number(&error), 0);
  EXPECT_EQ(bimix_error_system_number(nullptr), 0);
}

TEST(ChainTest, AStepStopsWhereTheRunsLockStepMeetsAFailureFirst) {
  struct Case {
    const char* Label;
    std::string First, Second;
    std::string Expected;
  };
  const std::string good = SampleText(2, "10");
  const Case cases[] = {
      {"the second file short at the check of an element whose read fails in the first",
       " 1 x\r\n 1 1\r\n 1 0\r\n 0 1\r\n 5\r\n", " 1\r\n",
       "'s2': line 2, column 1 (byte 5): element 2 of 9, mean of variable 2: not enough elements: the file ends (is "
       "the number of variables right?)"},
      {"an earlier bad token of the first", " x 1\r\n", " 1\r\n",
       "'s1': line 1, column 2 (byte 2): element 1 of 9, mean of variable 1: not a number: 'x'"},
      {"both short at one element: the first", " 1", " 1",
       "'s1': line 1, column 3 (byte 3): element 2 of 9, mean of variable 2: not enough elements: the file ends (is "
       "the number of variables right?)"},
      {"a value beyond the six-byte real read before the other's bad token", good, " 1 1 2E38 x",
       "'s2': line 1, column 6 (byte 6): element 3 of 9, standard deviation of variable 1: runtime error 205: a value "
       "beyond the range of the six-byte real"},
      {"a short file met at the read, after the other's check", " 1 2 \r\n", " 1 2\r\n",
       "'s2': line 2, column 1 (byte 7): element 3 of 9, standard deviation of variable 1: not enough elements: the "
       "file ends (is the number of variables right?)"},
  };
  for (const Case& c : cases) {
    bimix_chain* chain = bimix_chain_new(2);
    bimix_error error;
    EXPECT_EQ(bimix_chain_add_bytes(chain, c.First.data(), c.First.size(), "s1", &error), BIMIX_OK) << c.Label;
    EXPECT_NE(bimix_chain_add_bytes(chain, c.Second.data(), c.Second.size(), "s2", &error), BIMIX_OK) << c.Label;
    EXPECT_EQ(TextOf(error), c.Expected) << c.Label;
    // The chain stays stopped with that error.
    bimix_error again;
    EXPECT_EQ(bimix_chain_add_bytes(chain, good.data(), good.size(), "s3", &again), error.kind);
    EXPECT_EQ(TextOf(again), c.Expected);
    bimix_chain_free(chain);
  }
}

TEST(ChainTest, TheChainAndTheLoopOfPairsWriteTheSameBytes) {
  const std::string files[] = {SampleText(3, "7", 1.0 / 3), SampleText(3, "9", 2.0 / 7), SampleText(3, "11", 0.1),
                               SampleText(3, "13", 5.55)};
  bimix_chain* chain = bimix_chain_new(BIMIX_INFER);
  bimix_error error;
  Stats total;
  for (const std::string& file : files) {
    ASSERT_EQ(bimix_chain_add_bytes(chain, file.data(), file.size(), nullptr, &error), BIMIX_OK) << TextOf(error);
    Stats next = Read(file, 3, error);
    total = total ? Stats(bimix_stats_pool_pair(total.get(), next.get(), &error)) : std::move(next);
  }
  const char* text;
  size_t length;
  ASSERT_EQ(bimix_chain_format(chain, &text, &length, &error), BIMIX_OK);
  EXPECT_EQ(std::string(text, length), Layout(total.get()));
  EXPECT_EQ(bimix_chain_steps(chain), 3u);
  Stats result(bimix_chain_result(chain, &error));
  EXPECT_TRUE(bimix_stats_equal(result.get(), total.get()));
  bimix_chain_free(chain);
}

// ------------------------------------------------------------------------
// The hooks.

struct Notes {
  std::vector<std::string> Texts;
  static void Take(void* context, const bimix_finding* finding) {
    static_cast<Notes*>(context)->Texts.push_back(std::to_string(finding->code) + " " + finding->file + " " +
                                                  std::to_string(finding->element) + ": " + finding->text);
  }
};

TEST(HooksTest, NotesTellOfSplitTokensDataAfterTheSizeAnd16BitTotals) {
  Notes notes;
  const bimix_hooks hooks{nullptr, Notes::Take, &notes};
  bimix_error error;
  const std::string long64 = "1." + std::string(62, '0');
  Stats split = Read(" " + long64 + "5 7 1 3 9", 1, error, "a.txt", &hooks);
  ASSERT_TRUE(split) << TextOf(error);
  ASSERT_EQ(notes.Texts.size(), 2u);
  EXPECT_EQ(notes.Texts[0],
            "2 a.txt 1: element 1 of 4, mean of variable 1: 64 number bytes in a row end its number, and the number "
            "bytes after them are read as the next element");
  EXPECT_EQ(notes.Texts[1], "3 a.txt 5: element 5 of 4, beyond the sample size: numbers follow the sample size, and are ignored");
  // Nothing after an empty line, and nothing told without a note hook.
  notes.Texts.clear();
  Stats ended = Read(" 1 2 1 3\r\n\r\n 9", 1, error, "a.txt", &hooks);
  EXPECT_TRUE(notes.Texts.empty());
  bimix_pool* pool = bimix_pool_new(1);
  bimix_pool_set_hooks(pool, &hooks);
  for (int k = 0; k < 2; ++k) ASSERT_EQ(bimix_pool_add_bytes(pool, " 1 2 1 40000", 12, nullptr, &error), BIMIX_OK);
  const char* text;
  size_t length;
  ASSERT_EQ(bimix_pool_format(pool, 10, &text, &length, &error), BIMIX_OK);
  ASSERT_EQ(notes.Texts.size(), 1u);
  EXPECT_EQ(notes.Texts[0], "1  0: the total size 80000 exceeds 65535, and BimixD reads sizes as 16-bit counts");
  bimix_pool_free(pool);
}

TEST(HooksTest, TheCheckTellsOfImpossibleStatisticsAndStillAddsTheSample) {
  Notes notes;
  const bimix_hooks hooks{nullptr, Notes::Take, &notes};
  bimix_pool* pool = bimix_pool_new(BIMIX_INFER);
  bimix_pool_set_hooks(pool, &hooks);
  bimix_pool_set_check(pool, 1);
  const std::string impossible = " 1 2\r\n -1 1\r\n 0.5 0.90\r\n 0.95 1\r\n 1\r\n";
  bimix_error error;
  ASSERT_EQ(bimix_pool_add_bytes(pool, impossible.data(), impossible.size(), "b.txt", &error), BIMIX_OK);
  EXPECT_EQ(bimix_pool_samples(pool), 1u);
  EXPECT_EQ(bimix_pool_impossible(pool), notes.Texts.size());
  const std::vector<std::string> expected = {
      "10 b.txt 3: element 3 of 9, standard deviation of variable 1: a standard deviation below 0",
      "15 b.txt 3: element 3 of 9, standard deviation of variable 1: a nonzero standard deviation with a sample size of 1",
      "15 b.txt 4: element 4 of 9, standard deviation of variable 2: a nonzero standard deviation with a sample size of 1",
      "12 b.txt 5: element 5 of 9, correlation of variables 1 and 1 (matrix line 1, position 1): a diagonal "
      "correlation other than 1",
      "13 b.txt 7: element 7 of 9, correlation of variables 2 and 1 (matrix line 2, position 1): differs from "
      "correlation line 1, position 2 by more than the rounding of their decimals",
      "14 b.txt 0: the correlation matrix is not positive semidefinite, nor is any matrix within the rounding of "
      "its decimals",
  };
  EXPECT_EQ(notes.Texts, expected);
  bimix_pool_free(pool);
}

// Finding texts as bimix-pool writes them, and the check's rounding: x3 =
// x1 + x2 of two uncorrelated variables has the correlations 0, 1/sqrt(2)
// and 1/sqrt(2), whose matrix is singular; written with five decimals
// (0.70711) it is not positive semidefinite, but within their rounding it
// may be: a warning, not counted.  With four (0.7072, beyond the rounding of
// 0.70710678) no matrix within the rounding is: impossible.  Every cell's
// own rounding counts: a "0" would stand for anything within 0.5.
TEST(HooksTest, TheCheckKnowsThatWrittenCorrelationsAreRounded) {
  struct Lines {
    std::vector<std::string> Texts;
    static void Take(void* context, const bimix_finding* finding) {
      char text[1024];
      bimix_finding_text(finding, text, sizeof text);
      static_cast<Lines*>(context)->Texts.push_back(text);
    }
  };
  auto Check = [](const std::string& r, Lines& lines) {
    const bimix_hooks hooks{nullptr, Lines::Take, &lines};
    bimix_pool* pool = bimix_pool_new(BIMIX_INFER);
    bimix_pool_set_hooks(pool, &hooks);
    bimix_pool_set_check(pool, 1);
    // The zero with as many decimals as the others: a "0" would stand for
    // anything within 0.5.
    const std::string zero = "0." + std::string(r.size() - 2, '0');
    const std::string sample = " 1 2 3\r\n 1 1 1.41421\r\n 1 " + zero + " " + r + "\r\n " + zero + " 1 " + r +
                               "\r\n " + r + " " + r + " 1\r\n 20\r\n";
    bimix_error error;
    EXPECT_EQ(bimix_pool_add_bytes(pool, sample.data(), sample.size(), "c.txt", &error), BIMIX_OK) << TextOf(error);
    const uint64_t impossible = bimix_pool_impossible(pool);
    bimix_pool_free(pool);
    return impossible;
  };
  Lines lines;
  EXPECT_EQ(Check("0.70711", lines), 0u);
  ASSERT_EQ(lines.Texts.size(), 1u);
  EXPECT_EQ(lines.Texts[0],
            "'c.txt': warning: the correlation matrix is not positive semidefinite as written, but may be within the "
            "rounding of its decimals");
  lines.Texts.clear();
  EXPECT_EQ(Check("0.70710678", lines), 0u);  // positive semidefinite as written
  EXPECT_TRUE(lines.Texts.empty());
  EXPECT_EQ(Check("0.7072", lines), 1u);
  ASSERT_EQ(lines.Texts.size(), 1u);
  EXPECT_EQ(lines.Texts[0],
            "'c.txt': the correlation matrix is not positive semidefinite, nor is any matrix within the rounding of "
            "its decimals");
  const bimix_finding noFile{BIMIX_WARNING, BIMIX_NOTE_SIZE_16BIT, "", 2, 0, "the text"};
  char text[64];
  bimix_finding_text(&noFile, text, sizeof text);
  EXPECT_STREQ(text, "sample 2: warning: the text");
}

// ------------------------------------------------------------------------
// Pools merged, and their results as tables.

struct PoolFree {
  void operator()(bimix_pool* pool) const { bimix_pool_free(pool); }
};
using Pool = std::unique_ptr<bimix_pool, PoolFree>;

Pool PoolOf(const std::vector<std::string>& samples, size_t from, size_t to) {
  Pool pool(bimix_pool_new(BIMIX_INFER));
  bimix_error error;
  for (size_t k = from; k < to; ++k)
    EXPECT_EQ(bimix_pool_add_bytes(pool.get(), samples[k].data(), samples[k].size(), nullptr, &error), BIMIX_OK)
        << TextOf(error);
  return pool;
}

std::string FormatAs(bimix_pool* pool, int form, int statistics, int decimals = 10,
                     const char* const* names = nullptr) {
  const char* text;
  size_t length;
  bimix_error error;
  if (bimix_pool_format_as(pool, form, statistics, decimals, names, &text, &length, &error) != BIMIX_OK)
    return TextOf(error);
  return std::string(text, length);
}

// Two samples whose pooled moments are worked by hand: N 4, the means 1.5
// and 2, the co-moments C11 = 5, C22 = 2, C12 = 1 of the joined sample (N - 1
// = 3) and W11 = W22 = 2, W12 = 1 within the two (N - k = 2).
const std::vector<std::string> Worked = {" 1.0 2.0\r\n 1.0 1.0\r\n 1 0.5\r\n 0.5 1\r\n 3\r\n",
                                          " 3.0 2.0\r\n 1.0 1.0\r\n 1 0.5\r\n 0.5 1\r\n 1\r\n"};

TEST(PoolTablesTest, CsvAndJsonOfTheJoinedSampleAndWithinTheGroups) {
  Pool pool = PoolOf(Worked, 0, 2);
  const char* names[] = {"a", "b,c"};
  EXPECT_EQ(FormatAs(pool.get(), BIMIX_FORM_CSV, BIMIX_JOINED, 10, names),
            "variable,size,df,mean,sd,cor_a,\"cor_b,c\",cov_a,\"cov_b,c\"\r\n"
            "a,4,3,1.5000000000,1.2909944487,1.0000000000,0.3162277660,1.6666666667,0.3333333333\r\n"
            "\"b,c\",4,3,2.0000000000,0.8164965809,0.3162277660,1.0000000000,0.3333333333,0.6666666667\r\n");
  EXPECT_EQ(FormatAs(pool.get(), BIMIX_FORM_CSV, BIMIX_WITHIN, 3),
            "variable,size,df,mean,sd,cor_x1,cor_x2,cov_x1,cov_x2\r\n"
            "x1,4,2,1.500,1.000,1.000,0.500,1.000,0.500\r\n"
            "x2,4,2,2.000,1.000,0.500,1.000,0.500,1.000\r\n");
  EXPECT_EQ(FormatAs(pool.get(), BIMIX_FORM_JSON, BIMIX_WITHIN, 2),
            "{\n"
            "  \"statistics\": \"within\",\n"
            "  \"variables\": [\"x1\", \"x2\"],\n"
            "  \"samples\": 2,\n"
            "  \"size\": 4,\n"
            "  \"df\": 2,\n"
            "  \"decimals\": 2,\n"
            "  \"mean\": [1.50, 2.00],\n"
            "  \"sd\": [1.00, 1.00],\n"
            "  \"correlation\": [\n    [1.00, 0.50],\n    [0.50, 1.00]\n  ],\n"
            "  \"covariance\": [\n    [1.00, 0.50],\n    [0.50, 1.00]\n  ],\n"
            "  \"decimal\": {\n"
            "    \"size\": \"4\",\n"
            "    \"df\": \"2\",\n"
            "    \"mean\": [\"1.50\", \"2.00\"],\n"
            "    \"sd\": [\"1.00\", \"1.00\"],\n"
            "    \"correlation\": [\n      [\"1.00\", \"0.50\"],\n      [\"0.50\", \"1.00\"]\n    ],\n"
            "    \"covariance\": [\n      [\"1.00\", \"0.50\"],\n      [\"0.50\", \"1.00\"]\n    ]\n"
            "  }\n"
            "}\n");
  // The layout of the within-group statistics, and the joined one of
  // bimix_pool_format.
  EXPECT_EQ(FormatAs(pool.get(), BIMIX_FORM_LAYOUT, BIMIX_WITHIN, 1), "  1.5  2.0\r\n  1.0  1.0\r\n  1.0  0.5\r\n  0.5  1.0\r\n 4\r\n");
  const char* text;
  size_t length;
  bimix_error error;
  ASSERT_EQ(bimix_pool_format(pool.get(), 10, &text, &length, &error), BIMIX_OK);
  EXPECT_EQ(std::string(text, length), FormatAs(pool.get(), BIMIX_FORM_LAYOUT, BIMIX_JOINED));
  // Names that cannot be column names.
  const char* twice[] = {"a", "a"};
  const char* empty[] = {"a", ""};
  const char* notUtf8[] = {"a", "\xC3("};
  EXPECT_EQ(FormatAs(pool.get(), BIMIX_FORM_CSV, BIMIX_JOINED, 10, twice), "bad argument: the name 'a' is given twice");
  EXPECT_EQ(FormatAs(pool.get(), BIMIX_FORM_JSON, BIMIX_JOINED, 10, empty), "bad argument: name 2 is empty");
  EXPECT_EQ(FormatAs(pool.get(), BIMIX_FORM_JSON, BIMIX_JOINED, 10, notUtf8), "bad argument: name 2 is not UTF-8");
}

TEST(PoolTablesTest, AVariableWithoutSpreadHasNoCorrelationsInTables) {
  const std::vector<std::string> flat = {" 1 7\r\n 1 0\r\n 1 0\r\n 0 1\r\n 5\r\n", " 2 7\r\n 1 0\r\n 1 0\r\n 0 1\r\n 3\r\n"};
  Pool pool = PoolOf(flat, 0, 2);
  EXPECT_EQ(FormatAs(pool.get(), BIMIX_FORM_CSV, BIMIX_JOINED, 2),
            "variable,size,df,mean,sd,cor_x1,cor_x2,cov_x1,cov_x2\r\n"
            "x1,8,7,1.38,1.06,1.00,,1.12,0.00\r\n"  // 1.125, a tie: to even
            "x2,8,7,7.00,0.00,,,0.00,0.00\r\n");
  const std::string json = FormatAs(pool.get(), BIMIX_FORM_JSON, BIMIX_JOINED, 2);
  EXPECT_NE(json.find("\"correlation\": [\n    [1.00, null],\n    [null, null]\n  ]"), std::string::npos) << json;
  EXPECT_EQ(FormatAs(pool.get(), BIMIX_FORM_LAYOUT, BIMIX_JOINED, 2),
            "variable 2 has no spread (its pooled variance is 0): its correlations are undefined");
  // Sizes of 1 leave no within-group degrees of freedom, in every form.
  const std::vector<std::string> ones = {" 1\r\n 0\r\n 1\r\n 1\r\n", " 2\r\n 0\r\n 1\r\n 1\r\n"};
  Pool single = PoolOf(ones, 0, 2);
  for (const int form : {BIMIX_FORM_LAYOUT, BIMIX_FORM_CSV, BIMIX_FORM_JSON})
    EXPECT_EQ(FormatAs(single.get(), form, BIMIX_WITHIN),
              "every sample has the size 1: there is no pooled within-group standard deviation");
}

TEST(PoolMergeTest, PoolsMergedInAnyOrderGiveTheBytesOfOnePool) {
  // Samples that take both sums' paths: plain decimals, long digit strings,
  // $ exponents, sizes beyond 2^62.
  std::vector<std::string> samples;
  for (int k = 0; k < 12; ++k) {
    const std::string size = k == 5 ? "9223372036854775807" : std::to_string(3 + k * 7);
    const std::string mean = k == 3 ? "1.2345678901234567890123456789" : k == 8 ? "7E$3" : std::to_string(k) + ".25";
    samples.push_back(" " + mean + " -2." + std::to_string(k) + "\r\n 1.5 0.25\r\n 1 0.3\r\n 0.3" +
                      std::to_string(k) + " 1\r\n " + size + "\r\n");
  }
  Pool whole = PoolOf(samples, 0, samples.size());
  for (const size_t cut : {size_t(1), size_t(5), size_t(11)}) {
    Pool first = PoolOf(samples, 0, cut), second = PoolOf(samples, cut, samples.size());
    Pool other = PoolOf(samples, cut, samples.size());
    bimix_error error;
    ASSERT_EQ(bimix_pool_merge(first.get(), second.get(), &error), BIMIX_OK) << TextOf(error);
    ASSERT_EQ(bimix_pool_merge(other.get(), PoolOf(samples, 0, cut).get(), &error), BIMIX_OK);
    EXPECT_EQ(bimix_pool_samples(first.get()), samples.size());
    for (const int statistics : {BIMIX_JOINED, BIMIX_WITHIN}) {
      for (const int form : {BIMIX_FORM_LAYOUT, BIMIX_FORM_JSON}) {
        const std::string expected = FormatAs(whole.get(), form, statistics, 26);
        EXPECT_EQ(FormatAs(first.get(), form, statistics, 26), expected) << cut;
        EXPECT_EQ(FormatAs(other.get(), form, statistics, 26), expected) << cut;
      }
    }
    // The merged pool is left as it was, and takes further samples.
    EXPECT_EQ(FormatAs(second.get(), BIMIX_FORM_LAYOUT, BIMIX_JOINED), FormatAs(PoolOf(samples, cut, samples.size()).get(), BIMIX_FORM_LAYOUT, BIMIX_JOINED));
  }
  // An empty pool takes the other's n; an empty other changes nothing; a
  // mismatch and the pool itself are refused.
  Pool empty(bimix_pool_new(BIMIX_INFER));
  bimix_error error;
  ASSERT_EQ(bimix_pool_merge(empty.get(), whole.get(), &error), BIMIX_OK);
  EXPECT_EQ(bimix_pool_variables(empty.get()), 2);
  ASSERT_EQ(bimix_pool_merge(empty.get(), Pool(bimix_pool_new(3)).get(), &error), BIMIX_OK);
  EXPECT_EQ(FormatAs(empty.get(), BIMIX_FORM_CSV, BIMIX_JOINED), FormatAs(whole.get(), BIMIX_FORM_CSV, BIMIX_JOINED));
  Pool three = PoolOf({SampleText(3, "4")}, 0, 1);
  EXPECT_EQ(bimix_pool_merge(empty.get(), three.get(), &error), BIMIX_MISMATCH);
  EXPECT_EQ(TextOf(error), "3 variables, where 2 were expected");
  EXPECT_EQ(bimix_pool_merge(empty.get(), empty.get(), &error), BIMIX_BAD_ARGUMENT);
}

// The text of a pooled result is an input again at the edge of the fixed
// form (a value that rounds up to 10^36 takes the scientific form) and for
// n = 0 (whose lines without values hold a blank).
TEST(PoolTablesTest, EveryResultIsReadAgain) {
  for (const char* mean : {"-999999999999999999999999999999999999.99999999999999999999999999",
                           "999999999999999999999999999999999999.4", "-1E36", "0.5"}) {
    for (int decimals = 1; decimals <= 26; ++decimals) {
      const std::string sample = std::string(" ") + mean + "\r\n 1\r\n 1\r\n 9\r\n";
      Pool pool = PoolOf({sample}, 0, 1);
      bimix_error error;
      Stats result(bimix_pool_result(pool.get(), decimals, &error));
      ASSERT_TRUE(result) << mean << " " << decimals << ": " << TextOf(error);
    }
  }
  Pool none = PoolOf({" 5\r\n", " 7"}, 0, 2);
  EXPECT_EQ(FormatAs(none.get(), BIMIX_FORM_LAYOUT, BIMIX_JOINED), " \r\n \r\n 12\r\n");
  bimix_error error;
  Stats result(bimix_pool_result(none.get(), 10, &error));
  ASSERT_TRUE(result) << TextOf(error);
  EXPECT_EQ(bimix_stats_double(result.get(), BIMIX_SIZE, 0, 0), 12.0);
}

TEST(HooksTest, AnInterruptEndsAReadBetweenBlocksAndAWriteBeforeItsCommit) {
  int asked = 0;
  const bimix_hooks hooks{[](void* context) { return ++*static_cast<int*>(context) >= 2 ? 1 : 0; }, nullptr, &asked};
  std::string big;
  while (big.size() < 200000) big += " 1";
  bimix_error error;
  Stats stats = Read(big, 500, error, "big.txt", &hooks);
  EXPECT_EQ(error.kind, BIMIX_INTERRUPTED);
  EXPECT_EQ(error.operation, BIMIX_OP_READ);
  EXPECT_EQ(asked, 2);
  const bimix_hooks stop{AlwaysInterrupted, nullptr, nullptr};
  char folder[] = "/tmp/bimix-api.XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string path = std::string(folder) + "/out.txt";
  std::ofstream(path) << "earlier";
  EXPECT_EQ(bimix_write(path.c_str(), "new", 3, &stop, &error), BIMIX_INTERRUPTED);
  EXPECT_EQ(TextOf(error), "'" + path + "': interrupted before it was complete; an earlier file is as it was");
  std::ifstream in(path);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "earlier");
  EXPECT_EQ(std::filesystem::remove_all(folder), 2u);  // no temporary file left
}

// A FIFO that nobody writes to: a signal wakes the waiting read, and the
// hook decides.  Without a hook the read is made again.
class FifoTest : public ScratchFolder {
 protected:
  static void OnAlarm(int) {}
  void SetUp() override {
    ScratchFolder::SetUp();
    ASSERT_EQ(mkfifo(Path("fifo").c_str(), 0600), 0);
    struct sigaction sa = {};
    sa.sa_handler = OnAlarm;  // no SA_RESTART: the waiting open or read gives EINTR
    sigaction(SIGALRM, &sa, &Previous);
  }
  void TearDown() override {
    sigaction(SIGALRM, &Previous, nullptr);
    ScratchFolder::TearDown();
  }
  // Signals this thread every 50 ms until the read is done, so that one
  // signal finds it waiting, however slow the machine.
  std::thread Alarms() {
    const pthread_t reader = pthread_self();
    return std::thread([this, reader] {
      while (!Done.load()) {
        usleep(50000);
        if (!Done.load()) pthread_kill(reader, SIGALRM);
      }
    });
  }
  struct sigaction Previous {};
  std::atomic<bool> Done{false};
};

TEST_F(FifoTest, ASignalWhileAReadWaitsAsksTheHook) {
  int asked = 0;
  const bimix_hooks hooks{[](void* context) { return ++*static_cast<int*>(context) >= 1 ? 1 : 0; }, nullptr, &asked};
  // A writer that opens the FIFO and writes nothing while the read waits.
  std::thread writer([&] {
    const int fd = open(Path("fifo").c_str(), O_WRONLY);
    while (!Done.load()) usleep(10000);
    close(fd);
  });
  std::thread alarms = Alarms();
  bimix_error error;
  Stats stats(bimix_stats_read_path(Path("fifo").c_str(), 1, &hooks, &error));
  Done = true;
  alarms.join();
  writer.join();
  EXPECT_EQ(error.kind, BIMIX_INTERRUPTED) << TextOf(error);
  EXPECT_EQ(asked, 1);
}

TEST_F(FifoTest, WithoutAHookAnInterruptedReadIsMadeAgain) {
  std::thread writer([&] {
    const int fd = open(Path("fifo").c_str(), O_WRONLY);
    usleep(300000);
    const char bytes[] = " 1 2 1 3";
    ssize_t put = write(fd, bytes, sizeof bytes - 1);
    (void)put;
    close(fd);
  });
  std::thread alarms = Alarms();
  bimix_error error;
  Stats stats(bimix_stats_read_path(Path("fifo").c_str(), 1, nullptr, &error));
  Done = true;
  alarms.join();
  writer.join();
  EXPECT_TRUE(stats) << TextOf(error);
}

// An output FIFO that nobody opens for reading: the write waits in its open,
// a signal wakes it, and the hook decides; without a hook the open waits on
// until a reader comes, and the write is whole.
TEST_F(FifoTest, ASignalWhileAWriteWaitsForTheFifosReaderAsksTheHook) {
  // Asked once before the open, then by the signal that wakes the open.
  int asked = 0;
  const bimix_hooks hooks{[](void* context) { return ++*static_cast<int*>(context) >= 2 ? 1 : 0; }, nullptr, &asked};
  std::thread alarms = Alarms();
  // A reader after 10 s, so that an open that the hook cannot end fails the
  // test instead of holding it.
  std::thread rescue([&] {
    for (int wait = 0; wait < 200 && !Done.load(); ++wait) usleep(50000);
    if (Done.load()) return;
    const int fd = open(Path("fifo").c_str(), O_RDONLY | O_NONBLOCK);
    while (!Done.load()) usleep(10000);
    close(fd);
  });
  bimix_error error;
  const int kind = bimix_write(Path("fifo").c_str(), " 1\r\n", 4, &hooks, &error);
  Done = true;
  alarms.join();
  rescue.join();
  EXPECT_EQ(kind, BIMIX_INTERRUPTED) << TextOf(error);
  EXPECT_EQ(error.operation, BIMIX_OP_CREATE);
  EXPECT_EQ(asked, 2);
  struct stat info;
  ASSERT_EQ(lstat(Path("fifo").c_str(), &info), 0);
  EXPECT_TRUE(S_ISFIFO(info.st_mode));
}

// A rewrite in place (the file has a second link) waits for its turn while
// another writer holds the file's lock: a signal wakes the wait, the hook
// ends it before the file changes, and no temporary file stays.
TEST_F(FifoTest, ASignalWhileARewriteWaitsForItsTurnAsksTheHook) {
  {
    std::ofstream(Path("out.txt"), std::ios::binary) << "earlier";
  }
  ASSERT_EQ(link(Path("out.txt").c_str(), Path("other.txt").c_str()), 0);
  const int holder = open(Path("out.txt").c_str(), O_RDWR);
  struct flock whole = {};
  whole.l_type = F_WRLCK;
  whole.l_whence = SEEK_SET;
  ASSERT_EQ(fcntl(holder, F_OFD_SETLK, &whole), 0);
  // Asked before the open, before the one block, then by the signal that
  // wakes the wait for the lock.
  int asked = 0;
  const bimix_hooks hooks{[](void* context) { return ++*static_cast<int*>(context) >= 3 ? 1 : 0; }, nullptr, &asked};
  std::thread alarms = Alarms();
  // The lock let go after 10 s, so that a wait that the hook cannot end
  // fails the test instead of holding it.
  std::thread rescue([&] {
    for (int wait = 0; wait < 200 && !Done.load(); ++wait) usleep(50000);
    close(holder);
  });
  bimix_error error;
  const int kind = bimix_write(Path("out.txt").c_str(), "new", 3, &hooks, &error);
  Done = true;
  alarms.join();
  rescue.join();
  EXPECT_EQ(kind, BIMIX_INTERRUPTED) << TextOf(error);
  EXPECT_EQ(asked, 3);
  std::ifstream in(Path("other.txt"), std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "earlier");
  size_t entries = 0;
  for (const auto& entry : std::filesystem::directory_iterator(Folder)) entries += entry.is_regular_file() ? 1 : 0;
  EXPECT_EQ(entries, 2u);  // out.txt and other.txt, no temporary file
}

TEST_F(FifoTest, WithoutAHookAWriteWaitsOnForTheFifosReader) {
  std::string got;
  std::thread reader([&] {
    usleep(300000);
    const int fd = open(Path("fifo").c_str(), O_RDONLY);
    char block[64];
    ssize_t n;
    while ((n = read(fd, block, sizeof block)) > 0) got.append(block, size_t(n));
    close(fd);
  });
  std::thread alarms = Alarms();
  bimix_error error;
  const int kind = bimix_write(Path("fifo").c_str(), " 1\r\n", 4, nullptr, &error);
  Done = true;
  alarms.join();
  reader.join();
  EXPECT_EQ(kind, BIMIX_OK) << TextOf(error);
  EXPECT_EQ(got, " 1\r\n");
}

// ------------------------------------------------------------------------
// Arguments.

TEST(ArgumentsTest, NullArgumentsAreRefusedByName) {
  bimix_error error;
  struct Case {
    int Kind;
    const char* Detail;
  };
  uint8_t bytes[6];
  size_t length;
  const char* text;
  const Case cases[] = {
      {(bimix_stats_read_path(nullptr, 1, nullptr, &error) == nullptr ? error.kind : -1), "path is NULL"},
      {bimix_stats_set_text(nullptr, BIMIX_MEAN, 1, 0, "1", &error), "stats is NULL"},
      {bimix_stats_real6(nullptr, BIMIX_MEAN, 1, 0, bytes, &error), "stats is NULL"},
      {bimix_pool_add_path(nullptr, "a", &error), "pool is NULL"},
      {bimix_pool_format(nullptr, 10, &text, &length, &error), "pool is NULL"},
      {bimix_chain_add_stats(nullptr, nullptr, &error), "stats is NULL"},
      {bimix_write(nullptr, "", 0, nullptr, &error), "path is NULL"},
      {bimix_read_bytes("x", 1, nullptr, 1, nullptr, &error), "sample is NULL"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.Kind, BIMIX_BAD_ARGUMENT) << c.Detail;
  }
  EXPECT_EQ(bimix_stats_set_text(nullptr, BIMIX_MEAN, 1, 0, "1", &error), BIMIX_BAD_ARGUMENT);
  EXPECT_STREQ(error.detail, "stats is NULL");
  Stats stats(bimix_stats_new(2, &error));
  EXPECT_EQ(bimix_stats_set_text(stats.get(), BIMIX_CORRELATION, 3, 1, "1", &error), BIMIX_BAD_ARGUMENT);
  EXPECT_STREQ(error.detail, "field 2 [3][1] is no value of a sample of 2 variables");
  EXPECT_EQ(bimix_pool_new(501), nullptr);
  EXPECT_EQ(bimix_chain_new(51), nullptr);
}

TEST(ArgumentsTest, APoolOrChainThatCannotBeMadeSaysWhy) {
  struct Case {
    bool Made;
    const char* Detail;
  };
  bimix_error pool_error, chain_error, low_error;
  bimix_pool* inferring = bimix_pool_create(-7, &pool_error);
  EXPECT_NE(inferring, nullptr);
  EXPECT_EQ(bimix_pool_variables(inferring), -1);
  bimix_pool_free(inferring);
  const Case cases[] = {
      {bimix_pool_create(501, &pool_error) != nullptr, "n is 501, not 0 to 500"},
      {bimix_chain_create(51, &chain_error) != nullptr, "n is 51, not 0 to 50 (or BIMIX_INFER)"},
      {bimix_chain_create(-2, &low_error) != nullptr, "n is -2, not 0 to 50 (or BIMIX_INFER)"},
  };
  const bimix_error* errors[] = {&pool_error, &chain_error, &low_error};
  for (size_t k = 0; k < 3; ++k) {
    EXPECT_FALSE(cases[k].Made) << cases[k].Detail;
    EXPECT_EQ(errors[k]->kind, BIMIX_BAD_ARGUMENT) << cases[k].Detail;
    EXPECT_STREQ(errors[k]->detail, cases[k].Detail);
  }
  char message[256];
  bimix_error_text(&pool_error, message, sizeof message);
  EXPECT_NE(std::string(message).find("n is 501, not 0 to 500"), std::string::npos) << message;
  bimix_chain* chain = bimix_chain_create(BIMIX_INFER, nullptr);
  EXPECT_NE(chain, nullptr);
  bimix_chain_free(chain);
}

TEST(ArgumentsTest, TheRecordsTakeNoBytesAsAnEmptyInputAndABufferOfTheTextsLength) {
  auto sample = std::make_unique<bimix_sample>(), totals = std::make_unique<bimix_sample>();
  bimix_error error;
  EXPECT_EQ(bimix_read_bytes(nullptr, 0, "empty", 1, sample.get(), &error), BIMIX_NOT_ENOUGH);
  EXPECT_EQ(error.element, 1u);
  const std::string text = SampleText(2, "9");
  ASSERT_EQ(bimix_read_bytes(text.data(), text.size(), nullptr, BIMIX_INFER, sample.get(), &error), BIMIX_OK);
  EXPECT_EQ(sample->n, 2);
  ASSERT_EQ(bimix_pool_pair(sample.get(), sample.get(), totals.get(), &error), BIMIX_OK);
  std::string out(bimix_format_capacity(2), '\0');
  size_t length = 0;
  ASSERT_EQ(bimix_format(totals.get(), out.data(), out.size(), &length, &error), BIMIX_OK);
  std::string exact(length, '\0');
  EXPECT_EQ(bimix_format(totals.get(), exact.data(), length, &length, &error), BIMIX_OK);
  EXPECT_EQ(exact, out.substr(0, length));
  EXPECT_EQ(bimix_format(totals.get(), exact.data(), length - 1, &length, &error), BIMIX_BAD_ARGUMENT);
  EXPECT_EQ(length, exact.size());
}

}  // namespace
