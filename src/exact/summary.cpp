// The accumulator of a summary (see summary.h).
#include "exact/summary.h"

#include <algorithm>

namespace {

// The fixed-width sums are settled before they could hold 2^63 rows, within
// which they cannot overflow (fixed_sums.h).
constexpr uint64_t MostUnsettled = uint64_t(1) << 62;

constexpr Int128 Most127 = Int128(~Uint128(0) >> 1);  // 2^127 - 1

struct PowersOfTen128 {
  Uint128 Values[39];
  constexpr PowersOfTen128() : Values() {
    Values[0] = 1;
    for (int k = 1; k <= 38; ++k) Values[k] = Values[k - 1] * 10;
  }
};
constexpr PowersOfTen128 Ten128;

enum class Width { Narrow, Wide, General };

struct PowersOfTen64 {
  uint64_t Values[19];
  uint64_t Most[19];  // the most M whose M 10^k fits 63 bits
  constexpr PowersOfTen64() : Values(), Most() {
    Values[0] = 1;
    for (int k = 1; k <= 18; ++k) Values[k] = Values[k - 1] * 10;
    for (int k = 0; k <= 18; ++k) Most[k] = uint64_t(INT64_MAX) / Values[k];
  }
};
constexpr PowersOfTen64 Ten64;

// The common case of ScaledWithin: a whole M times a power of ten (0..18)
// that fits 63 bits.
inline bool ScaledNarrow(const Observation& x, SummaryScale scale, int64_t& narrow) {
  const int decimal = scale.Decimal - x.Decimal;
  if (x.Big != nullptr || x.Binary != scale.Binary || unsigned(decimal) > 18u || x.Small > Ten64.Most[decimal])
    return false;
  const int64_t value = int64_t(x.Small * Ten64.Values[decimal]);
  narrow = x.Negative ? -value : value;
  return true;
}

// x at the scale: x 10^Decimal 2^Binary, in 63 bits (narrow) or in 127
// bits (wide), or neither.
Width ScaledWithin(const Observation& x, SummaryScale scale, int64_t& narrow, Int128& wide) {
  if (x.Big != nullptr) return Width::General;
  if (x.Small == 0) {
    narrow = 0;
    wide = 0;
    return Width::Narrow;
  }
  int decimal = scale.Decimal - x.Decimal;
  const int binary = scale.Binary - x.Binary;
  uint64_t m = x.Small;
  // Places beyond the scale are zeros of M's (the scale covers the value).
  for (; decimal < 0; ++decimal) m /= 10;
  if (decimal > 38 || binary > 126) return Width::General;
  Uint128 magnitude;
  if (__builtin_mul_overflow(Uint128(m), Ten128.Values[decimal], &magnitude)) return Width::General;
  if (magnitude > (Uint128(Most127) >> binary)) return Width::General;
  magnitude <<= binary;
  const Int128 value = x.Negative ? -Int128(magnitude) : Int128(magnitude);
  wide = value;
  if (magnitude <= uint64_t(INT64_MAX)) {
    narrow = int64_t(value);
    return Width::Narrow;
  }
  return Width::Wide;
}

void AddNarrowRow(Summary& summary) {
  const int n = summary.Sums.Variables;
  const int64_t* values = summary.Narrow.data();
  for (int j = 0; j < n; ++j) {
    const int64_t xj = values[j];
    summary.NarrowSums[size_t(j)] += xj;
    if (xj == 0) continue;
    Sum192* cells = &summary.NarrowBetween[SummaryCell(0, j)];
    for (int i = 0; i <= j; ++i) AddTerm(cells[i], Int128(values[i]) * xj);
  }
}

void AddWideRow(Summary& summary) {
  const int n = summary.Sums.Variables;
  if (summary.WideBetween.empty()) {
    summary.WideSums.assign(size_t(n), Sum192{});
    summary.WideBetween.assign(SummaryCells(n), Sum320{});
  }
  const Int128* values = summary.Wide.data();
  for (int j = 0; j < n; ++j) {
    const Int128 xj = values[j];
    AddTerm(summary.WideSums[size_t(j)], xj);
    if (xj == 0) continue;
    Sum320* cells = &summary.WideBetween[SummaryCell(0, j)];
    for (int i = 0; i <= j; ++i) AddProduct(cells[i], values[i], xj);
  }
}

bool IsZero(const Sum192& sum) { return sum.Low == 0 && sum.High == 0; }
bool IsZero(const Sum320& sum) {
  return (sum.Limb[0] | sum.Limb[1] | sum.Limb[2] | sum.Limb[3] | sum.Limb[4]) == 0;
}

}  // namespace

void StartSummary(Summary& summary, int n, bool fast) {
  StartSummarySums(summary.Sums, n);
  summary.Fast = fast;
  summary.Unsettled = 0;
  summary.NarrowSums.assign(fast ? size_t(n) : 0, Int128(0));
  summary.NarrowBetween.assign(fast ? SummaryCells(n) : 0, Sum192{});
  summary.WideSums.clear();
  summary.WideBetween.clear();
  summary.Narrow.assign(size_t(n), 0);
  summary.Wide.assign(size_t(n), Int128(0));
}

void AddSummaryRow(Summary& summary, const Observation* row) {
  SummarySums& sums = summary.Sums;
  const int n = sums.Variables;
  // The scales first: a finer one settles the fixed-width sums, which are
  // at the scales in force, and rescales the big ones.
  bool settled = false;
  for (int i = 0; i < n; ++i) {
    const SummaryScale scale = sums.Scales[size_t(i)];
    if (row[i].Decimal <= scale.Decimal && row[i].Binary <= scale.Binary) continue;
    const SummaryScale needed = NeededScale(row[i]);
    if (needed.Decimal <= scale.Decimal && needed.Binary <= scale.Binary) continue;
    if (!settled) {
      SettleSummary(summary);
      settled = true;
    }
    RaiseScale(sums, i, SummaryScale{std::max(needed.Decimal, scale.Decimal), std::max(needed.Binary, scale.Binary)});
  }
  if (summary.Fast) {
    int narrow = 0;
    while (narrow < n && ScaledNarrow(row[narrow], sums.Scales[size_t(narrow)], summary.Narrow[size_t(narrow)])) ++narrow;
    Width width = Width::Narrow;
    for (int i = narrow < n ? 0 : n; i < n && width != Width::General; ++i)
      width = std::max(width, ScaledWithin(row[i], sums.Scales[size_t(i)], summary.Narrow[size_t(i)],
                                           summary.Wide[size_t(i)]));
    if (width != Width::General) {
      if (width == Width::Narrow) {
        AddNarrowRow(summary);
      } else {
        AddWideRow(summary);
      }
      ++sums.Count;
      if (++summary.Unsettled == MostUnsettled) SettleSummary(summary);
      return;
    }
  }
  AddRowToSums(sums, row);
}

SummarySums& SettleSummary(Summary& summary) {
  SummarySums& sums = summary.Sums;
  if (summary.Unsettled == 0) return sums;
  const int n = sums.Variables;
  const bool wide = !summary.WideBetween.empty();
  for (int i = 0; i < n; ++i) {
    Int128& narrow = summary.NarrowSums[size_t(i)];
    if (narrow != 0) sums.Sums[size_t(i)] += ValueOf(narrow);
    narrow = 0;
    if (wide && !IsZero(summary.WideSums[size_t(i)])) {
      sums.Sums[size_t(i)] += ValueOf(summary.WideSums[size_t(i)]);
      summary.WideSums[size_t(i)] = Sum192{};
    }
  }
  for (size_t k = 0; k < SummaryCells(n); ++k) {
    Sum192& narrow = summary.NarrowBetween[k];
    if (!IsZero(narrow)) {
      sums.Between[k] += ValueOf(narrow);
      narrow = Sum192{};
    }
    if (wide && !IsZero(summary.WideBetween[k])) {
      sums.Between[k] += ValueOf(summary.WideBetween[k]);
      summary.WideBetween[k] = Sum320{};
    }
  }
  summary.Unsettled = 0;
  return sums;
}
