// The finish of a summary: its settled sums taken as the exact pool's
// totals (SummaryAsPool), and the pool's own statistics and layout of them
// (exact_totals.h), each value rounded once, with what raw data leave
// undefined written as 0.
//
// Where the statistics of raw data are undefined the layout still holds a
// number, one that pools exactly: a sample of one row has standard
// deviations 0 and correlations 0, and a variable without spread (all its
// values equal) has the standard deviation 0 and correlations 0 with every
// other variable.  The pooling weighs a sample's correlations by
// (N - 1) s_i s_j, which is 0 there, so the file pools as its rows would.
// Each such case is a finding for the caller to tell.
#pragma once

#include <string>
#include <vector>

#include "exact/exact_totals.h"
#include "exact/summary_sums.h"

enum class SummaryFindingKind {
  OneRow,    // a single row: no sample standard deviation
  NoSpread,  // the variable's values are all equal
};

struct SummaryFinding {
  SummaryFindingKind Kind;
  int Variable;  // 1-based; 0 for OneRow
};

// The totals of a summary of at least one row, as a pool's.
struct SummaryValues {
  ExactTotals Totals;
};

void FinishSummary(const SummarySums& sums, SummaryValues& values, std::vector<SummaryFinding>& findings);

// The statistics of finished values, undefined ones 0 (the pool's tables
// leave the correlations of a variable without spread empty).
PooledStatistics SummaryStatistics(SummaryValues& values);

// The layout of finished values with `decimals` decimals.
void LaySummary(SummaryValues& values, int decimals, std::string& text);
