// The sums of a summary in big integers (see summary_sums.h).
#include "exact/summary_sums.h"

#include <algorithm>

namespace {

// 10^decimal 2^binary (both >= 0).
BigInteger ScaleFactor(int decimal, int binary) {
  BigInteger factor = PowerOfTen(decimal);
  if (binary > 0) factor <<= unsigned(binary);
  return factor;
}

bool IsOne(int decimal, int binary) { return decimal == 0 && binary == 0; }

BigInteger PowerOfFive(int k) { return boost::multiprecision::pow(BigInteger(5), unsigned(k)); }

size_t PoolCell(int n, int i, int j) { return size_t(j) * size_t(n) + size_t(i); }

}  // namespace

void StartSummarySums(SummarySums& sums, int n) {
  sums.Variables = n;
  sums.Count = 0;
  sums.Dropped = 0;
  sums.Scales.assign(size_t(n), SummaryScale{0, 0});
  sums.Sums.assign(size_t(n), BigInteger(0));
  sums.Between.assign(SummaryCells(n), BigInteger(0));
}

SummaryScale NeededScale(const Observation& x) {
  if (IsZero(x)) return SummaryScale{0, 0};
  int decimal = x.Decimal;
  if (x.Big == nullptr) {
    for (uint64_t m = x.Small; decimal > 0 && m % 10 == 0; m /= 10) --decimal;
  }
  return SummaryScale{decimal > 0 ? decimal : 0, x.Binary > 0 ? x.Binary : 0};
}

void RaiseScale(SummarySums& sums, int i, SummaryScale to) {
  SummaryScale& scale = sums.Scales[size_t(i)];
  const int decimal = to.Decimal - scale.Decimal, binary = to.Binary - scale.Binary;
  if (IsOne(decimal, binary)) return;
  const BigInteger factor = ScaleFactor(decimal, binary);
  sums.Sums[size_t(i)] *= factor;
  for (int j = 0; j < sums.Variables; ++j) {
    BigInteger& cell = sums.Between[SummaryCell(std::min(i, j), std::max(i, j))];
    cell *= factor;
    if (j == i) cell *= factor;  // x_i x_i: the factor twice
  }
  scale = to;
}

BigInteger ScaledValue(const Observation& x, SummaryScale scale) {
  BigInteger value = x.Big != nullptr ? *x.Big : BigInteger(x.Small);
  if (value == 0) return value;
  const int decimal = scale.Decimal - x.Decimal, binary = scale.Binary - x.Binary;
  if (decimal > 0) value *= PowerOfTen(decimal);
  // Places beyond the scale are zeros of M's (the scale covers the value).
  if (decimal < 0) value /= PowerOfTen(-decimal);
  if (binary > 0) value <<= unsigned(binary);
  if (x.Negative) value = -value;
  return value;
}

void AddRowToSums(SummarySums& sums, const Observation* row) {
  const int n = sums.Variables;
  std::vector<BigInteger> values(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) values[size_t(i)] = ScaledValue(row[i], sums.Scales[size_t(i)]);
  for (int j = 0; j < n; ++j) {
    const BigInteger& xj = values[size_t(j)];
    sums.Sums[size_t(j)] += xj;
    if (xj == 0) continue;
    for (int i = 0; i <= j; ++i) sums.Between[SummaryCell(i, j)] += values[size_t(i)] * xj;
  }
  ++sums.Count;
}

bool MergeSummarySums(SummarySums& sums, const SummarySums& other) {
  if (other.Count > UINT64_MAX - sums.Count || other.Dropped > UINT64_MAX - sums.Dropped) return false;
  const int n = sums.Variables;
  // Each side's factor per variable, to the finer scale of the two.
  std::vector<BigInteger> mine(static_cast<size_t>(n)), theirs(static_cast<size_t>(n));
  std::vector<uint8_t> mineOne(static_cast<size_t>(n)), theirsOne(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    const SummaryScale a = sums.Scales[size_t(i)], b = other.Scales[size_t(i)];
    const SummaryScale to{std::max(a.Decimal, b.Decimal), std::max(a.Binary, b.Binary)};
    mineOne[size_t(i)] = IsOne(to.Decimal - a.Decimal, to.Binary - a.Binary);
    theirsOne[size_t(i)] = IsOne(to.Decimal - b.Decimal, to.Binary - b.Binary);
    mine[size_t(i)] = ScaleFactor(to.Decimal - a.Decimal, to.Binary - a.Binary);
    theirs[size_t(i)] = ScaleFactor(to.Decimal - b.Decimal, to.Binary - b.Binary);
    sums.Scales[size_t(i)] = to;
  }
  auto scaled = [](const BigInteger& value, const BigInteger& factor, bool one) {
    return one ? value : BigInteger(value * factor);
  };
  for (int i = 0; i < n; ++i) {
    BigInteger& sum = sums.Sums[size_t(i)];
    sum = scaled(sum, mine[size_t(i)], mineOne[size_t(i)]) +
          scaled(other.Sums[size_t(i)], theirs[size_t(i)], theirsOne[size_t(i)]);
  }
  for (int j = 0; j < n; ++j) {
    for (int i = 0; i <= j; ++i) {
      BigInteger& cell = sums.Between[SummaryCell(i, j)];
      const BigInteger& added = other.Between[SummaryCell(i, j)];
      cell = scaled(scaled(cell, mine[size_t(i)], mineOne[size_t(i)]), mine[size_t(j)], mineOne[size_t(j)]) +
             scaled(scaled(added, theirs[size_t(i)], theirsOne[size_t(i)]), theirs[size_t(j)], theirsOne[size_t(j)]);
    }
  }
  sums.Count += other.Count;
  sums.Dropped += other.Dropped;
  return true;
}

void SummaryAsPool(const SummarySums& sums, ExactPool& pool) {
  const int n = sums.Variables;
  StartExactPool(pool, n);
  pool.Samples = 1;
  pool.Count = sums.Count;
  std::vector<BigInteger> fives(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    const SummaryScale s = sums.Scales[size_t(i)];
    fives[size_t(i)] = PowerOfFive(s.Binary);
    pool.Sums[size_t(i)] = ScaledInteger{sums.Sums[size_t(i)] * fives[size_t(i)], s.Decimal + s.Binary};
  }
  for (int j = 0; j < n; ++j) {
    for (int i = 0; i <= j; ++i) {
      const SummaryScale a = sums.Scales[size_t(i)], b = sums.Scales[size_t(j)];
      const ScaledInteger cell{sums.Between[SummaryCell(i, j)] * fives[size_t(i)] * fives[size_t(j)],
                               a.Decimal + a.Binary + b.Decimal + b.Binary};
      pool.Between[PoolCell(n, i, j)] = cell;
      pool.Between[PoolCell(n, j, i)] = cell;
    }
  }
}
