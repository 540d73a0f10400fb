// The finish of a summary (see summary_finish.h).
#include "exact/summary_finish.h"

#include "statsfile/layout.h"

namespace {

// The exact 0 and 1 (made at each use: a big integer is no constant).
ExactValue Zero() { return ExactValue{false, false, 0, 1}; }
ExactValue One() { return ExactValue{false, false, 1, 1}; }

// The layout's sink: every value's text, rounded once.
struct SummarySink {
  const SummaryValues& Values;
  int Decimals;
  std::string& Out;

  bool Field(ValuePlace place, int i, int j) {
    const ExactValue x = place == ValuePlace::Mean     ? SummaryMean(Values, i)
                         : place == ValuePlace::StdDev ? SummaryStdDev(Values, i)
                         : place == ValuePlace::Diagonal ? One()
                                                         : SummaryCorrelation(Values, i, j);
    char text[MaxExactTextLength];
    const size_t length = FormatExactValue(x, Decimals, text);
    char field[1 + MaxExactTextLength + MaxDecimals + 3];
    Out.append(field, LayField(field, text, length, ExactFieldWidth(Decimals)));
    return true;
  }
  bool LineEnd() {
    Out.append(LayoutLineEnd, LayoutLineEndLength);
    return true;
  }
  bool SizeLine() {
    Out += ' ';
    Out += Values.Pool.Count.str();
    return true;
  }
};

}  // namespace

void FinishSummary(const SummarySums& sums, SummaryValues& values, std::vector<SummaryFinding>& findings) {
  const int n = sums.Variables;
  SummaryAsPool(sums, values.Pool);
  PooledComoments(values.Pool, values.Moments);
  values.Spread.assign(size_t(n), 0);
  findings.clear();
  if (sums.Count == 1 && n > 0) findings.push_back(SummaryFinding{SummaryFindingKind::OneRow, 0});
  for (int i = 1; i <= n; ++i) {
    values.Spread[size_t(i - 1)] = sums.Count >= 2 && !NoSpread(values.Moments, n, i);
    if (sums.Count >= 2 && !values.Spread[size_t(i - 1)])
      findings.push_back(SummaryFinding{SummaryFindingKind::NoSpread, i});
  }
}

ExactValue SummaryMean(const SummaryValues& values, int i) { return PooledMean(values.Pool, i); }

ExactValue SummaryStdDev(const SummaryValues& values, int i) {
  if (values.Pool.Count < 2) return Zero();
  return PooledStdDev(values.Pool, values.Moments, i);
}

ExactValue SummaryCorrelation(const SummaryValues& values, int i, int j) {
  if (i == j) return values.Spread[size_t(i - 1)] ? One() : Zero();
  if (!values.Spread[size_t(i - 1)] || !values.Spread[size_t(j - 1)]) return Zero();
  return PooledCorrelation(values.Pool, values.Moments, i, j);
}

void LaySummary(const SummaryValues& values, int decimals, std::string& text) {
  SummarySink sink{values, decimals, text};
  // The sink takes every field: the walk goes to the end.
  (void)WriteLayout(values.Pool.Variables, sink);
}
