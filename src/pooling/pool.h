// The pooling of two samples' statistics into those of the joined sample.
#pragma once

#include <cstdint>

#include "pooling/extended.h"
#include "pooling/stats.h"
#include "runtime/outcome.h"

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

// Pools one pair in extended arithmetic, whose total count must fit 16 bits
// (TotalSizeFits: the caller stops with 215 first).  An unmasked fault traps
// at the operation that raised it (a count of 0, a zero pooled variance).
PairStats PoolPair(const PairStats& first, const PairStats& second);

// PoolPair of the pair (i, j) of the two samples, each widened from its Real6.
PairStats PoolPairOf(const SampleStats& first, const SampleStats& second, int i, int j);

// Pools every ordered pair (i, j) of the n variables into totals: through
// PoolSamplesAtOnce where it succeeds, else (and in a build without the fast
// routines) through PoolSamplesPairByPair.
Outcome PoolSamples(const SampleStats& first, const SampleStats& second, int n, TotalStats& totals);

// The rule itself: PoolPair for i = 1..n, j = 1..n, each result narrowed and
// stored in the order Means[i], Means[j], StdDevs[i], StdDevs[j],
// Correlations[i][j], Size.  A total beyond 65535 ends it at the first pair,
// before any arithmetic, with a stop of 215; a result beyond the Real6 range
// ends it where it would be stored, with 205; an unmasked fault traps at its
// operation.
Outcome PoolSamplesPairByPair(const SampleStats& first, const SampleStats& second, int n, TotalStats& totals);

// PoolSamples with every fault masked (inside EnterCallerFloat), for a
// caller that installs no trap (the library, bimix-pool's chain): it gives 0
// with the totals, or the number of the stop at which PoolSamples would have
// ended the run (215, then the faults of the steps and the narrowings in the
// loop's order: 200, 205, 207).  The pooling's records are its caller's.
[[nodiscard]] int PoolSamplesMasked(const SampleStats& first, const SampleStats& second, int n, TotalStats& totals);

// The same totals, bit for bit, with the work that depends on one variable
// alone done once per variable instead of once per pair (pool_at_once.cpp).
// It runs with every fault masked and never stops the run: it gives false when
// the total count exceeds 65535, any operation raised invalid, zero divide or
// overflow, or a result lies beyond the Real6 range, which is exactly when the
// pair-by-pair loop would stop; the caller then runs that loop from the first
// pair.  On false, totals may hold some of its correlations.
[[nodiscard]] bool PoolSamplesAtOnce(const SampleStats& first, const SampleStats& second, int n, TotalStats& totals);
