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

// Pools one pair in extended arithmetic.  A fault stops the run at the
// operation that raised it (a count of 0, a zero pooled variance, a total of 1).
PairStats PoolPair(const PairStats& first, const PairStats& second);

// Pools every ordered pair (i, j) of the n variables into totals.
void PoolSamples(const SampleStats& first, const SampleStats& second, int n, TotalStats& totals);
