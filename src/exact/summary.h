// The accumulator of a summary of raw data: rows of observations summed
// exactly into the sums of summary_sums.h.
//
// The general path adds each row's values and products in big integers.
// The fast path sums the rows since the last settling in fixed width beside
// them, at the same scales: a row whose values, each times its variable's
// scale, fit 63 bits adds its values and products to Sum192 sums; one whose
// values fit 127 bits to Sum320 sums; any other row takes the general path.
// A row that raises a scale first settles the fixed-width sums into the big
// ones, which are then rescaled.  Settling adds the fixed-width sums to the
// big ones and clears them: the sums are then the same integers whichever
// path took each row (a test proves it).
#pragma once

#include <cstdint>
#include <vector>

#include "exact/fixed_sums.h"
#include "exact/observation.h"
#include "exact/summary_sums.h"

struct Summary {
  SummarySums Sums;  // what is settled
  bool Fast;         // the fast path is taken (else every row is general)
  // The fixed-width sums since the last settling, and the rows in them.
  uint64_t Unsettled;
  std::vector<Int128> NarrowSums;
  std::vector<Sum192> NarrowBetween;
  std::vector<Sum192> WideSums;
  std::vector<Sum320> WideBetween;  // made on the first wide row
  // A row's scaled values (scratch).
  std::vector<int64_t> Narrow;
  std::vector<Int128> Wide;
};

// A summary of n variables with no rows; fast: whether the fast path is
// taken (the build's FastPathsBuilt, or false for the general path alone).
void StartSummary(Summary& summary, int n, bool fast);

// Adds a row of n observations.
void AddSummaryRow(Summary& summary, const Observation* row);

// The settled sums: the fixed-width ones added to the big ones.
SummarySums& SettleSummary(Summary& summary);
