// The exact pooling of any number of samples from their elements to the
// text of the result: each sample's size checked, the samples added on the
// fixed-width path while every one fits and on the general path from the
// first one that does not, and the pooled statistics laid out with every
// value rounded once.  Nothing here reports or ends anything: each problem
// comes back as a value for the front end (bimix-pool, the library).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "exact/fast_pool.h"
#include "exact/pool_sums.h"

// Sizes are whole numbers 1 .. 10^19 - 1 (beyond 2^63 - 1).
constexpr int MaxSizeDigits = 19;

enum class SizeProblem { None, NotWhole, TooLarge };

// The size of a sample from its last element: a whole number >= 1 of at most
// MaxSizeDigits digits.
SizeProblem SampleSizeOf(const ExactNumber& number, BigInteger& size);

struct ExactTotals {
  bool OnFastPath;
  FastPool Fast;
  ExactPool Pool;  // the sums in force once off the fixed-width path
};

void StartExactTotals(ExactTotals& totals, int n);

// Adds a sample: its 2n + n^2 + 1 elements in the file's order (the last,
// the size, as SampleSizeOf gave it).
void AddExactTotals(ExactTotals& totals, const std::vector<ExactNumber>& elements, const BigInteger& size);

// Which statistics a result gives: the joined sample's (divisor N - 1) or
// the pooled within-group ones of the k samples (divisor N - k).
enum class PooledKind { Joined, Within };

enum class TotalsProblem {
  None,
  TotalOfOne,      // a total size of 1 (n >= 1): no sample standard deviation
  NoWithinDegrees,  // (n >= 1, within) every size is 1: N - k is 0
  NoSpread,         // (n >= 2) a variable's pooled variance is 0
};

// What the statistics are where the data leave them undefined: refused (a
// pool's total of 1, a pool's variable without spread), or 0 (a summary of
// raw data: a single row's standard deviations and covariances, the
// correlations of a variable whose values are all equal), which pools
// exactly as the rows would, since a pool weighs a sample's correlations
// by (N - 1) s_i s_j.
enum class Undefined { Refused, AsZero };

// The pooled statistics of a kind, each an exact value, from totals moved to
// the general path.  A variable without spread has no correlation (0 in the
// layout with Undefined::AsZero, which is for the joined kind).
class PooledStatistics {
 public:
  PooledStatistics(ExactTotals& totals, PooledKind kind, Undefined undefined = Undefined::Refused);
  int Variables() const { return Pool.Variables; }
  const BigInteger& Size() const { return Pool.Count; }
  uint64_t Samples() const { return Pool.Samples; }
  // N - 1 or N - k.
  BigInteger Divisor() const;
  // TotalOfOne or NoWithinDegrees when there is no standard deviation; else
  // None (NoSpread is for the caller to judge, with HasSpread).
  TotalsProblem Problem() const;
  bool HasSpread(int i) const;
  ExactValue Mean(int i) const { return PooledMean(Pool, i); }
  ExactValue StdDev(int i) const;
  ExactValue Correlation(int i, int j) const;
  ExactValue Covariance(int i, int j) const;

 private:
  const ExactPool& Pool;
  PooledKind Kind;
  Undefined Undefineds;
  PooledMoments Moments;
};

// The layout of the pooled statistics with `decimals` decimals in text; on
// NoSpread, *variable is the first such variable.  The sums move to the
// general path.  With Undefined::AsZero nothing is refused.
TotalsProblem FormatExactTotals(ExactTotals& totals, PooledKind kind, int decimals, std::string& text, int* variable,
                                Undefined undefined = Undefined::Refused);

// Totals on the general path that hold the sums of pool (a summary's).
void ExactTotalsOf(ExactPool pool, ExactTotals& totals);

// Adds the samples of from (of the same n) to totals; both end on the
// general path.
void MergeExactTotals(ExactTotals& totals, ExactTotals& from);

// Ends a line of an exact result's layout that began at lineStart in out: a
// line without a value (the means and standard deviations of n = 0) gets
// one blank, so that it is no empty line, which would end the data when the
// result is read again.
void EndExactLine(std::string& out, size_t& lineStart);

// The total size of what was added.
const BigInteger& ExactTotalSize(ExactTotals& totals);
