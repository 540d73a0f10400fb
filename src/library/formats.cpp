// bimix_stats_format_bimixd and bimix_stats_format_exact: the layout of a
// sample or result, as BimixD writes totals or as bimix-pool writes a
// pooled result; and bimix_stats_text, one value as that layout writes it
// or in full.
#include <cstring>
#include <memory>
#include <string>

#include "bimix.h"
#include "exact/exact_text.h"
#include "exact/exact_totals.h"
#include "library/bimixd_run.h"
#include "library/caller_float.h"
#include "library/library_errors.h"
#include "library/stats_object.h"
#include "library/texts.h"
#include "statsfile/layout.h"
#include "statsfile/writer.h"

namespace {

// The text to out, or the room it needs.
int GiveLayout(const std::string& text, char* out, size_t capacity, size_t* length, bimix_error* error) {
  *length = text.size();
  if (out == nullptr || capacity < text.size())
    return Refuse(error, "the text takes " + std::to_string(text.size()) + " bytes, more than the room given");
  memcpy(out, text.data(), text.size());
  return BIMIX_OK;
}

// An exact number as an exact value of the texts' rounding.
ExactValue ValueOf(const ExactNumber& number) {
  ExactValue value{number.Negative, false, MagnitudeDigits(number), 1};
  if (number.Exponent >= 0) {
    value.Numerator *= PowerOfTen(number.Exponent);
  } else {
    value.Denominator = PowerOfTen(-number.Exponent);
  }
  return value;
}

// A value rounded once to the decimals, as the layout writes it.
std::string RoundedText(const ExactNumber& number, int decimals) {
  char text[MaxExactTextLength];
  return std::string(text, FormatExactValue(ValueOf(number), decimals, text));
}

// A size as the layout writes it: a whole number below 10^36 in plain
// digits, as a total size is written; any other as the values are.
std::string SizeText(const ExactNumber& size, int decimals) {
  if (size.Exponent >= 0 && size.Exponent < 36) {
    const BigInteger whole = MagnitudeDigits(size) * PowerOfTen(size.Exponent);
    if (whole < PowerOfTen(36)) return (size.Negative ? "-" : "") + whole.str();
  }
  return RoundedText(size, decimals);
}

// The most digits of a value written in full in positional notation.
constexpr int MaxPositionalDigits = 40;

// An exact value in full: positional ("0.25", "-1500", "0") while that
// takes at most MaxPositionalDigits digits, else "d.ddd" and its exponent.
std::string FullText(const ExactNumber& number) {
  const std::string digits = MagnitudeDigits(number).str();
  const int count = int(digits.size());
  const int point = count + number.Exponent;  // the digits before the point
  const std::string sign = number.Negative ? "-" : "";
  if (number.Exponent >= 0 && point <= MaxPositionalDigits) return sign + digits + std::string(size_t(number.Exponent), '0');
  if (number.Exponent < 0 && point > 0) return sign + digits.substr(0, size_t(point)) + "." + digits.substr(size_t(point));
  if (number.Exponent < 0 && count - point <= MaxPositionalDigits)
    return sign + "0." + std::string(size_t(-point), '0') + digits;
  const int exponent = point - 1;
  return sign + digits.substr(0, 1) + (count > 1 ? "." + digits.substr(1) : "") + "E" + (exponent < 0 ? "-" : "+") +
         std::to_string(exponent < 0 ? -exponent : exponent);
}

// The layout's sink: every held value rounded once to the decimals, the
// diagonal as held; the size, when it is a whole number below 10^36, in
// plain digits as a total size is written, else as the other values are.
struct ExactSink {
  const bimix_stats& Stats;
  int Decimals;
  std::string& Out;
  size_t LineStart = 0;

  std::string Text(const ExactNumber& number) const { return RoundedText(number, Decimals); }
  bool Field(ValuePlace place, int i, int j) {
    const int n = Stats.Variables;
    const uint64_t element = place == ValuePlace::Mean     ? ElementOfField(n, BIMIX_MEAN, i, i)
                             : place == ValuePlace::StdDev ? ElementOfField(n, BIMIX_SD, i, i)
                                                           : ElementOfField(n, BIMIX_CORRELATION, i, j);
    const std::string text = Text(Stats.Values[size_t(element - 1)]);
    const size_t width = ExactFieldWidth(Decimals);
    std::string field(1 + (text.size() < width ? width : text.size()), ' ');
    Out.append(field.data(), LayField(field.data(), text.data(), text.size(), width));
    return true;
  }
  bool LineEnd() {
    EndExactLine(Out, LineStart);
    return true;
  }
  bool SizeLine() {
    Out += ' ';
    Out += SizeText(Stats.Values.back(), Decimals);
    return true;
  }
};

}  // namespace

extern "C" {

int bimix_stats_format_bimixd(const bimix_stats* stats, char* out, size_t capacity, size_t* length,
                              bimix_error* error) {
  return Guard(error, [&]() -> int {
    NoError(error);
    if (stats == nullptr || length == nullptr) return Refuse(error, stats == nullptr ? "stats is NULL" : "length is NULL");
    if (!stats->Written.empty()) return GiveLayout(stats->Written, out, capacity, length, error);
    if (stats->Variables > BIMIX_MAX_VARIABLES)
      return Refuse(error, "n is " + std::to_string(stats->Variables) + ": BimixD writes at most 50 variables");
    if (FailBeyond(*stats, 0, error)) return BIMIX_ARITHMETIC;
    std::unique_ptr<TotalStats> record(new TotalStats{});
    std::unique_ptr<char[]> bytes(new char[MaxTotalsBytes]);
    size_t written;
    {
      const CallerFloatScope arithmetic;
      SixByteRecord(*stats, *record);
      written = FormatTotals(stats->Variables, *record, bytes.get());
    }
    return GiveLayout(std::string(bytes.get(), written), out, capacity, length, error);
  });
}

int bimix_stats_format_exact(const bimix_stats* stats, int decimals, char* out, size_t capacity, size_t* length,
                             bimix_error* error) {
  return Guard(error, [&]() -> int {
    NoError(error);
    if (stats == nullptr || length == nullptr) return Refuse(error, stats == nullptr ? "stats is NULL" : "length is NULL");
    if (decimals < MinDecimals || decimals > MaxDecimals)
      return Refuse(error, "decimals is " + std::to_string(decimals) + ", not 1 to 26");
    std::string text;
    ExactSink sink{*stats, decimals, text};
    // The text in memory takes every value: the layout runs to its end.
    (void)WriteLayout(stats->Variables, sink);
    return GiveLayout(text, out, capacity, length, error);
  });
}

size_t bimix_stats_text(const bimix_stats* stats, int field, int i, int j, int decimals, char* out,
                        size_t capacity) {
  try {
    const uint64_t element = stats == nullptr ? 0 : ElementOfField(stats->Variables, field, i, j);
    if (element == 0 || decimals < 0 || decimals > MaxDecimals) return GiveText(std::string(), out, capacity);
    const ExactNumber& value = stats->Values[size_t(element - 1)];
    const std::string text = decimals == 0           ? FullText(value)
                             : field == BIMIX_SIZE   ? SizeText(value, decimals)
                                                     : RoundedText(value, decimals);
    // Without the blank that stands for a plus sign in the scientific form.
    return GiveText(text.substr(text.find_first_not_of(' ') == std::string::npos ? 0 : text.find_first_not_of(' ')),
                    out, capacity);
  } catch (...) {
    return GiveText(std::string(), out, capacity);
  }
}

}  // extern "C"
