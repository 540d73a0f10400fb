// The finish of a summary (see summary_finish.h).
#include "exact/summary_finish.h"

#include <utility>

void FinishSummary(const SummarySums& sums, SummaryValues& values, std::vector<SummaryFinding>& findings) {
  const int n = sums.Variables;
  ExactPool pool;
  SummaryAsPool(sums, pool);
  ExactTotalsOf(std::move(pool), values.Totals);
  findings.clear();
  if (sums.Count == 1 && n > 0) findings.push_back(SummaryFinding{SummaryFindingKind::OneRow, 0});
  if (sums.Count < 2) return;
  const PooledStatistics statistics = SummaryStatistics(values);
  for (int i = 1; i <= n; ++i) {
    if (!statistics.HasSpread(i)) findings.push_back(SummaryFinding{SummaryFindingKind::NoSpread, i});
  }
}

PooledStatistics SummaryStatistics(SummaryValues& values) {
  return PooledStatistics(values.Totals, PooledKind::Joined, Undefined::AsZero);
}

void LaySummary(SummaryValues& values, int decimals, std::string& text) {
  int variable = 0;
  // Nothing is refused where undefined values are 0.
  (void)FormatExactTotals(values.Totals, PooledKind::Joined, decimals, text, &variable, Undefined::AsZero);
}
