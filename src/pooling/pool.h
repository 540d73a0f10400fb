// The pooling of two samples' statistics into those of the joined sample.
#pragma once

#include <cstdint>

#include "pooling/extended.h"
#include "pooling/stats.h"

// The statistics of one pair of variables (x, y) in one sample, or pooled:
// means, sample standard deviations (divisor count - 1), their correlation and
// the count.
struct PairStats {
  Extended Mx;
  Extended Sx;
  Extended My;
  Extended Sy;
  Extended R;
  uint16_t N;
};

// Pools one pair in extended arithmetic.  A total count beyond 65535 stops
// the run with 215 before any arithmetic; a fault stops it at the operation
// that raised it (a count of 0, a zero pooled variance).
PairStats PoolPair(const PairStats& first, const PairStats& second);

// PoolPair of the pair (i, j) of the two samples, each widened from its Real6.
PairStats PoolPairOf(const SampleStats& first, const SampleStats& second, int i, int j);

// Pools every ordered pair (i, j) of the n variables into totals: through
// PoolSamplesAtOnce where it succeeds, else (and in a build without the fast
// routines) through PoolSamplesPairByPair.
void PoolSamples(const SampleStats& first, const SampleStats& second, int n, TotalStats& totals);

// The rule itself: PoolPair for i = 1..n, j = 1..n, each result narrowed and
// stored in the order Means[i], Means[j], StdDevs[i], StdDevs[j],
// Correlations[i][j], Size.  A fault stops the run at its operation.
void PoolSamplesPairByPair(const SampleStats& first, const SampleStats& second, int n, TotalStats& totals);

// The same totals, bit for bit, with the work that depends on one variable
// alone done once per variable instead of once per pair (pool_at_once.cpp).
// It runs with every fault masked and never stops the run: it gives false when
// the total count exceeds 65535, any operation raised invalid, zero divide or
// overflow, or a result lies beyond the Real6 range, which is exactly when the
// pair-by-pair loop would stop; the caller then runs that loop from the first
// pair.  On false, totals may hold some of its correlations.
bool PoolSamplesAtOnce(const SampleStats& first, const SampleStats& second, int n, TotalStats& totals);
