// The exact pooling of any number of samples, one sample at a time, in
// integers at a decimal scale of their own (memory independent of the number
// of samples).  With N_f the sizes, m the means, s the standard deviations
// and r the correlations of sample f, the sums are
//
//   Count        N = sum N_f
//   Sums[i]      sum N_f m_fi
//   Within[ij]   sum (N_f - 1) r_fij s_fi s_fj   (for i = j: (N_f - 1) s_fi^2)
//   Between[ij]  sum N_f m_fi m_fj
//
// and the pooled statistics follow from them exactly.  The joined sample's
// (the default): the mean
// M_i = Sums[i] / N; the co-moment C_ij = Within[ij] + Between[ij]
// - Sums[i] Sums[j] / N, which equals sum over the samples of
// (N_f - 1) r s s + N_f (m_fi - M_i)(m_fj - M_j); the standard deviation
// sqrt(C_ii / (N - 1)); the correlation C_ij / sqrt(C_ii C_jj).  Every cell
// [i][j] is pooled from the samples' own cells [i][j]: no symmetry is assumed.
// The covariance is C_ij / (N - 1).  The pooled within-group statistics of k
// samples: the covariance Within[ij] / (N - k), the standard deviation
// sqrt(Within[ii] / (N - k)), the correlation
// Within[ij] / sqrt(Within[ii] Within[jj]).
// Cells are kept in the file's order: [i][j] at (j - 1) n + (i - 1).  The
// sums of two pools add up to those of all their samples: pools merge.
#pragma once

#include <cstdint>
#include <vector>

#include "exact/exact_number.h"
#include "exact/exact_text.h"

// Value x 10^-Scale.
struct ScaledInteger {
  BigInteger Value;
  int Scale;
};

struct ExactPool {
  int Variables;
  uint64_t Samples;
  BigInteger Count;
  std::vector<ScaledInteger> Sums;
  std::vector<ScaledInteger> Within;
  std::vector<ScaledInteger> Between;
};

void StartExactPool(ExactPool& pool, int n);

// Adds one sample: its 2n + n^2 elements in the file's order (the means, the
// standard deviations, the correlations line by line) and its size >= 1.
void AddExactSample(ExactPool& pool, const std::vector<ExactNumber>& elements, const BigInteger& size);

// Adds the sums of from (of the same n) to pool.
void MergeExactPool(ExactPool& pool, const ExactPool& from);

// The pooled statistics of a pool with a Count of at least 2.
struct PooledMoments {
  std::vector<ScaledInteger> Comoments;  // N C_ij, in the order of the cells
};
void PooledComoments(const ExactPool& pool, PooledMoments& moments);

// The exact values to be written; the variance of every variable of the
// correlation must be nonzero.
ExactValue PooledMean(const ExactPool& pool, int i);
ExactValue PooledStdDev(const ExactPool& pool, const PooledMoments& moments, int i);
ExactValue PooledCorrelation(const ExactPool& pool, const PooledMoments& moments, int i, int j);

ExactValue PooledCovariance(const ExactPool& pool, const PooledMoments& moments, int i, int j);

// Whether the pooled variance of variable i is exactly 0.
bool NoSpread(const PooledMoments& moments, int n, int i);

// The pooled within-group statistics of a pool whose Count exceeds its
// Samples; the within-group variance of every variable of the correlation
// must be nonzero.
ExactValue WithinStdDev(const ExactPool& pool, int i);
ExactValue WithinCovariance(const ExactPool& pool, int i, int j);
ExactValue WithinCorrelation(const ExactPool& pool, int i, int j);
bool NoWithinSpread(const ExactPool& pool, int i);
