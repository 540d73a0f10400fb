// The exact pooling from elements to text (see exact_totals.h).
#include "exact/exact_totals.h"

#include <utility>

#include "runtime/fast_paths.h"
#include "statsfile/layout.h"

// Carries pooling from a sample's size through to the laid-out text. StartExactTotals picks the
// path, and AddExactTotals keeps to the fixed-width sums until a sample does not fit, then moves
// for good to the general ones. ExactTotalSize makes the same move, so FormatExactTotals calls it
// before it reads Pool. That method refuses totals with undefined statistics, then hands
// WriteLayout a sink that turns each place into exact text.
SizeProblem SampleSizeOf(const ExactNumber& number, BigInteger& size) {
  if (number.Negative || IsZero(number) || number.Exponent < 0) return SizeProblem::NotWhole;
  // Nonzero digits with this exponent already reach 10^19, so a huge power of ten is never built.
  if (number.Exponent >= MaxSizeDigits) return SizeProblem::TooLarge;
  size = MagnitudeDigits(number) * PowerOfTen(number.Exponent);
  // The digits count too: 25 with exponent 18 passes the test above, but is 2.5 x 10^19.
  if (size >= PowerOfTen(MaxSizeDigits)) return SizeProblem::TooLarge;
  return SizeProblem::None;
}

void StartExactTotals(ExactTotals& totals, int n) {
  totals.OnFastPath = FastPathsBuilt;
  // The general sums are made from the fixed-width ones when the fast path
  // ends (FastPoolToExact).
  if (totals.OnFastPath) {
    StartFastPool(totals.Fast, n);
  } else {
    StartExactPool(totals.Pool, n);
  }
}

void AddExactTotals(ExactTotals& totals, const std::vector<ExactNumber>& elements, const BigInteger& size) {
  // The fixed-width sums while every sample fits them, then the general ones.
  if (totals.OnFastPath && AddFastSample(totals.Fast, elements, size)) return;
  if (totals.OnFastPath) {
    // The refused sample left the fast sums unchanged, so they hold just the earlier samples and
    // this one is added once, below.
    FastPoolToExact(totals.Fast, totals.Pool);
    totals.OnFastPath = false;
  }
  AddExactSample(totals.Pool, elements, size);
}

const BigInteger& ExactTotalSize(ExactTotals& totals) {
  if (totals.OnFastPath) {
    FastPoolToExact(totals.Fast, totals.Pool);
    // Without this, a later call would rebuild Pool from the fast sums and lose samples added to
    // it since.
    totals.OnFastPath = false;
  }
  return totals.Pool.Count;
}

void EndExactLine(std::string& out, size_t& lineStart) {
  if (out.size() == lineStart) out += ' ';
  out.append(LayoutLineEnd, LayoutLineEndLength);
  lineStart = out.size();
}

void MergeExactTotals(ExactTotals& totals, ExactTotals& from) {
  ExactTotalSize(totals);
  ExactTotalSize(from);
  MergeExactPool(totals.Pool, from.Pool);
}

void ExactTotalsOf(ExactPool pool, ExactTotals& totals) {
  totals.OnFastPath = false;
  totals.Pool = std::move(pool);
}

namespace {

// The exact 0 (made at each use: a big integer is no constant).
ExactValue Zero() { return ExactValue{false, false, 0, 1}; }

}  // namespace

PooledStatistics::PooledStatistics(ExactTotals& totals, PooledKind kind, Undefined undefined)
    : Pool((ExactTotalSize(totals), totals.Pool)), Kind(kind), Undefineds(undefined) {
  if (kind == PooledKind::Joined && Pool.Count >= 2) PooledComoments(Pool, Moments);
}

BigInteger PooledStatistics::Divisor() const {
  return Kind == PooledKind::Joined ? BigInteger(Pool.Count - 1) : BigInteger(Pool.Count - BigInteger(Pool.Samples));
}

TotalsProblem PooledStatistics::Problem() const {
  if (Pool.Variables == 0 || Undefineds == Undefined::AsZero) return TotalsProblem::None;
  if (Kind == PooledKind::Joined) return Pool.Count == 1 ? TotalsProblem::TotalOfOne : TotalsProblem::None;
  return Pool.Count == BigInteger(Pool.Samples) ? TotalsProblem::NoWithinDegrees : TotalsProblem::None;
}

bool PooledStatistics::HasSpread(int i) const {
  if (Kind == PooledKind::Joined && Pool.Count < 2) return false;  // only where undefined values are 0
  return Kind == PooledKind::Joined ? !NoSpread(Moments, Pool.Variables, i) : !NoWithinSpread(Pool, i);
}

ExactValue PooledStatistics::StdDev(int i) const {
  if (Kind == PooledKind::Joined && Pool.Count < 2) return Zero();
  return Kind == PooledKind::Joined ? PooledStdDev(Pool, Moments, i) : WithinStdDev(Pool, i);
}

ExactValue PooledStatistics::Correlation(int i, int j) const {
  if (Undefineds == Undefined::AsZero && (!HasSpread(i) || !HasSpread(j))) return Zero();
  return Kind == PooledKind::Joined ? PooledCorrelation(Pool, Moments, i, j) : WithinCorrelation(Pool, i, j);
}

ExactValue PooledStatistics::Covariance(int i, int j) const {
  if (Kind == PooledKind::Joined && Pool.Count < 2) return Zero();
  return Kind == PooledKind::Joined ? PooledCovariance(Pool, Moments, i, j) : WithinCovariance(Pool, i, j);
}

namespace {

// The layout's sink: every value's exact text.
struct ExactSink {
  const PooledStatistics& Statistics;
  int Decimals;
  std::string& Out;
  size_t LineStart;

  bool Field(ValuePlace place, int i, int j) {
    char text[MaxExactTextLength];
    size_t length;
    if (place == ValuePlace::Diagonal) {
      text[0] = '1';
      text[1] = '.';
      for (int k = 0; k < Decimals; ++k) text[2 + k] = '0';
      length = size_t(2 + Decimals);
    } else {
      const ExactValue x = place == ValuePlace::Mean     ? Statistics.Mean(i)
                           : place == ValuePlace::StdDev ? Statistics.StdDev(i)
                                                         : Statistics.Correlation(i, j);
      length = FormatExactValue(x, Decimals, text);
    }
    char field[1 + MaxExactTextLength + MaxDecimals + 3];
    Out.append(field, LayField(field, text, length, ExactFieldWidth(Decimals)));
    return true;
  }
  bool LineEnd() {
    EndExactLine(Out, LineStart);
    return true;
  }
  bool SizeLine() {
    const std::string digits = Statistics.Size().str();
    Out += ' ';
    Out += digits;
    return true;
  }
};

}  // namespace

TotalsProblem FormatExactTotals(ExactTotals& totals, PooledKind kind, int decimals, std::string& text, int* variable,
                                Undefined undefined) {
  const PooledStatistics statistics(totals, kind, undefined);
  const int n = statistics.Variables();
  if (const TotalsProblem problem = statistics.Problem(); problem != TotalsProblem::None) return problem;
  if (n >= 2 && undefined == Undefined::Refused) {
    for (int i = 1; i <= n; ++i) {
      if (!statistics.HasSpread(i)) {
        *variable = i;
        return TotalsProblem::NoSpread;
      }
    }
  }
  ExactSink sink{statistics, decimals, text, text.size()};
  // The text in memory takes every value: the layout runs to its end.
  (void)WriteLayout(n, sink);
  return TotalsProblem::None;
}
