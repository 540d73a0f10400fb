// PoolPair and PoolSamples (see pool.h), by the rule of pool_rule.h.
#include "pooling/pool.h"

#include "pooling/float_env.h"
#include "pooling/pool_rule.h"
#include "pooling/total_size.h"
#include "runtime/fast_paths.h"

PairStats PoolPair(const PairStats& first, const PairStats& second) {
  return PoolPairIn<StoredExtended>(first, second, TotalSize(first.N, second.N));
}

void PoolSamples(const SampleStats& first, const SampleStats& second, int n, TotalStats& totals) {
  if (FastPathsBuilt && PoolSamplesAtOnce(first, second, n, totals)) return;
  PoolSamplesPairByPair(first, second, n, totals);
}

PairStats PoolPairOf(const SampleStats& first, const SampleStats& second, int i, int j) {
  return PoolPairOfIn(first, second, i, j, PoolPair);
}

void PoolSamplesPairByPair(const SampleStats& first, const SampleStats& second, int n, TotalStats& totals) {
  for (int i = 1; i <= n; ++i) {
    for (int j = 1; j <= n; ++j) {
      PairStats pooled = PoolPairOf(first, second, i, j);
      totals.Means[i] = ExtendedToReal6(pooled.Mx);
      totals.Means[j] = ExtendedToReal6(pooled.My);
      totals.StdDevs[i] = ExtendedToReal6(pooled.Sx);
      totals.StdDevs[j] = ExtendedToReal6(pooled.Sy);
      totals.Correlations[i][j] = ExtendedToReal6(pooled.R);
      totals.Size = pooled.N;
    }
  }
  CheckFloatFaults();
}
