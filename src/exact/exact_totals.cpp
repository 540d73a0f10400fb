// The exact pooling from elements to text (see exact_totals.h).
#include "exact/exact_totals.h"

#include "runtime/fast_paths.h"
#include "statsfile/layout.h"

SizeProblem SampleSizeOf(const ExactNumber& number, BigInteger& size) {
  if (number.Negative || IsZero(number) || number.Exponent < 0) return SizeProblem::NotWhole;
  if (number.Exponent >= MaxSizeDigits) return SizeProblem::TooLarge;
  size = MagnitudeDigits(number) * PowerOfTen(number.Exponent);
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
    FastPoolToExact(totals.Fast, totals.Pool);
    totals.OnFastPath = false;
  }
  AddExactSample(totals.Pool, elements, size);
}

const BigInteger& ExactTotalSize(ExactTotals& totals) {
  if (totals.OnFastPath) {
    FastPoolToExact(totals.Fast, totals.Pool);
    totals.OnFastPath = false;
  }
  return totals.Pool.Count;
}

namespace {

// The layout's sink: every value's exact text.
struct ExactSink {
  const ExactPool& Pool;
  const PooledMoments& Moments;
  int Decimals;
  std::string& Out;

  bool Field(ValuePlace place, int i, int j) {
    char text[MaxExactTextLength];
    size_t length;
    if (place == ValuePlace::Diagonal) {
      text[0] = '1';
      text[1] = '.';
      for (int k = 0; k < Decimals; ++k) text[2 + k] = '0';
      length = size_t(2 + Decimals);
    } else {
      const ExactValue x = place == ValuePlace::Mean     ? PooledMean(Pool, i)
                           : place == ValuePlace::StdDev ? PooledStdDev(Pool, Moments, i)
                                                         : PooledCorrelation(Pool, Moments, i, j);
      length = FormatExactValue(x, Decimals, text);
    }
    char field[1 + MaxExactTextLength + MaxDecimals + 3];
    Out.append(field, LayField(field, text, length, ExactFieldWidth(Decimals)));
    return true;
  }
  bool LineEnd() {
    Out.append(LayoutLineEnd, LayoutLineEndLength);
    return true;
  }
  bool SizeLine() {
    const std::string digits = Pool.Count.str();
    Out += ' ';
    Out += digits;
    return true;
  }
};

}  // namespace

TotalsProblem FormatExactTotals(ExactTotals& totals, int decimals, std::string& text, int* variable) {
  // The general sums first: the fast path leaves them unmade until it ends.
  const bool totalOfOne = ExactTotalSize(totals) == 1;
  const ExactPool& pool = totals.Pool;
  const int n = pool.Variables;
  if (totalOfOne && n >= 1) return TotalsProblem::TotalOfOne;
  PooledMoments moments;
  PooledComoments(pool, moments);
  if (n >= 2) {
    for (int i = 1; i <= n; ++i) {
      if (NoSpread(moments, n, i)) {
        *variable = i;
        return TotalsProblem::NoSpread;
      }
    }
  }
  ExactSink sink{pool, moments, decimals, text};
  // The text in memory takes every value: the layout runs to its end.
  (void)WriteLayout(n, sink);
  return TotalsProblem::None;
}
