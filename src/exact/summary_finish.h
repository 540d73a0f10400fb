// The finish of a summary: its settled sums taken as the exact pool's
// (SummaryAsPool), and the pool's own values of them (pool_sums.h), each
// rounded once, in the layout of a sample statistics file.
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

#include "exact/summary_sums.h"

enum class SummaryFindingKind {
  OneRow,    // a single row: no sample standard deviation
  NoSpread,  // the variable's values are all equal
};

struct SummaryFinding {
  SummaryFindingKind Kind;
  int Variable;  // 1-based; 0 for OneRow
};

// The pooled values of a summary of at least one row.
struct SummaryValues {
  ExactPool Pool;
  PooledMoments Moments;
  std::vector<uint8_t> Spread;  // [i - 1]: variable i has spread (and Count >= 2)
};

void FinishSummary(const SummarySums& sums, SummaryValues& values, std::vector<SummaryFinding>& findings);

// The exact mean, standard deviation and correlation [i][j] (1-based) of
// finished values; an undefined one is 0.
ExactValue SummaryMean(const SummaryValues& values, int i);
ExactValue SummaryStdDev(const SummaryValues& values, int i);
ExactValue SummaryCorrelation(const SummaryValues& values, int i, int j);

// The layout of finished values with `decimals` decimals.
void LaySummary(const SummaryValues& values, int decimals, std::string& text);
