// The sums of a summary of raw data: the exact pooling's own sums
// (pool_sums.h) for samples of size 1.  A row of observations x_1 .. x_n is
// a sample of size 1 whose standard deviations are 0, so of the pool's sums
// Within stays 0 and the others are
//
//   Count          the rows summarised
//   Sums[i]        sum x_i
//   Between[i][j]  sum x_i x_j
//
// Each variable i has one scale for all its values: Decimal[i], the most
// places after the point of the last digit of its values taken so far (0 at
// least; a text's value is +-M 10^-places), and Binary[i], the same for the
// last bit (a double's value is +-M 2^-places), so that x 10^D_i 2^B_i is a
// whole number for every value x of the variable.  Sums[i] is the
// integer sum x_i 10^D_i 2^B_i and Between[i][j] the integer
// sum x_i x_j 10^(D_i + D_j) 2^(B_i + B_j).  The scales are the largest
// places among the values, so the sums are a function of the rows alone, not
// of their order or of how they were split: merging the sums of two sets of
// rows aligns the scales and adds, and gives exactly the sums of all rows.
//
// Between is kept for i <= j only (it is symmetric), at cell j (j + 1) / 2 + i
// with 0-based i, j.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "exact/big_integer.h"
#include "exact/observation.h"
#include "exact/pool_sums.h"

struct SummaryScale {
  int Decimal;
  int Binary;
};

struct SummarySums {
  int Variables = 0;
  uint64_t Count = 0;
  uint64_t Dropped = 0;  // rows left out for a missing value (counted, not summed)
  std::vector<SummaryScale> Scales;
  std::vector<BigInteger> Sums;
  std::vector<BigInteger> Between;
};

inline size_t SummaryCell(int i, int j) { return size_t(j) * size_t(j + 1) / 2 + size_t(i); }
inline size_t SummaryCells(int n) { return size_t(n) * size_t(n + 1) / 2; }

void StartSummarySums(SummarySums& sums, int n);

// The scale that a value x needs: the places of its last nonzero digit and
// bit (trailing zeros of M do not count), 0 at least.
SummaryScale NeededScale(const Observation& x);

// Raises the scale of variable i to `to` (at least the present one in each
// part), multiplying its sums by 10^dD 2^dB.
void RaiseScale(SummarySums& sums, int i, SummaryScale to);

// The integer x 10^scale.Decimal 2^scale.Binary of a value whose needed scale
// the scale covers.
BigInteger ScaledValue(const Observation& x, SummaryScale scale);

// Adds a row by the rule above, in big integers: the general path, which the
// fixed-width one (summary_running.h) equals.  The scales must cover the
// row (RaiseScale first).
void AddRowToSums(SummarySums& sums, const Observation* row);

// Adds the sums of other (of the same n) to sums, with the scales aligned;
// false when the count of rows would pass 2^64 - 1 (nothing is changed).
bool MergeSummarySums(SummarySums& sums, const SummarySums& other);

// The sums as the exact pool's (decimal scales only: x 2^-B is
// x 5^B 10^-B), for the pool's finish.
void SummaryAsPool(const SummarySums& sums, ExactPool& pool);
