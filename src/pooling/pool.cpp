// PoolPair and PoolSamples (see pool.h).
//
// Standard deviations come in sample form (divisor count - 1); each is turned
// into population form (divisor count), the population moments of the two
// samples are pooled, and the pooled values are turned back into sample form.
// The grouping of every expression below is the rule itself: each operation is
// one extended operation, rounded to nearest, and nothing is narrowed between
// them.  Counts are 16-bit: a total beyond 65535 stops the run where it is
// formed, before any other step, and "count - 1" is taken on the 16-bit
// value, so a count of 0 gives 65535.
#include "pooling/pool.h"

#include "pooling/float_env.h"
#include "pooling/total_size.h"
#include "runtime/fast_paths.h"

namespace {

// One step of the pooling.  Its result is stored before the next step begins,
// and the steps run in the order written, so a fault stops the run at the step
// that raised it, whichever other step could fault.
using Step = StoredExtended;

}  // namespace

PairStats PoolPair(const PairStats& first, const PairStats& second) {
  Step mx1 = first.Mx, sx1 = first.Sx, my1 = first.My, sy1 = first.Sy, r1 = first.R;
  Step mx2 = second.Mx, sx2 = second.Sx, my2 = second.My, sy2 = second.Sy, r2 = second.R;
  const uint16_t total = TotalSize(first.N, second.N);
  const Extended n1 = first.N, n2 = second.N, n = total;
  const Extended n1Less1 = uint16_t(first.N - 1), n2Less1 = uint16_t(second.N - 1);
  const Extended nLess1 = uint16_t(total - 1);

  // The pooled means.
  Step MX = ((n1 * mx1) + (n2 * mx2)) / n;
  Step MY = ((n1 * my1) + (n2 * my2)) / n;

  // The population standard deviations of each sample.
  Step px1 = Sqrt(((sx1 * sx1) * n1Less1) / n1);
  Step py1 = Sqrt(((sy1 * sy1) * n1Less1) / n1);
  Step px2 = Sqrt(((sx2 * sx2) * n2Less1) / n2);
  Step py2 = Sqrt(((sy2 * sy2) * n2Less1) / n2);

  // The pooled population standard deviations: within-sample plus
  // between-sample sums of squares.
  Step dx1 = mx1 - MX;
  Step dx2 = mx2 - MX;
  Step Fx = ((n1 * (px1 * px1)) + (n2 * (px2 * px2))) + ((n1 * (dx1 * dx1)) + (n2 * (dx2 * dx2)));
  Step SX = Fx > 0 ? Sqrt(Fx / n) : Extended(0);
  Step dy1 = my1 - MY;
  Step dy2 = my2 - MY;
  Step Fy = ((n1 * (py1 * py1)) + (n2 * (py2 * py2))) + ((n1 * (dy1 * dy1)) + (n2 * (dy2 * dy2)));
  Step SY = Fy > 0 ? Sqrt(Fy / n) : Extended(0);

  // The pooled correlation, from the pooled cross products and the population
  // standard deviations.
  Step a = ((n1 * r1) * px1) * py1;
  Step b = ((n2 * r2) * px2) * py2;
  Step c = (n1 * mx1) * my1;
  Step d = (n2 * mx2) * my2;
  Step R = (((a + b) + (c + d)) - ((n * MX) * MY)) / ((n * SX) * SY);

  // Back to sample standard deviations.
  if (SX > 0) SX = Sqrt(((SX * SX) * n) / nLess1);
  if (SY > 0) SY = Sqrt(((SY * SY) * n) / nLess1);

  return PairStats{MX, SX, MY, SY, R, total};
}

void PoolSamples(const SampleStats& first, const SampleStats& second, int n, TotalStats& totals) {
  if (FastPathsBuilt && PoolSamplesAtOnce(first, second, n, totals)) return;
  PoolSamplesPairByPair(first, second, n, totals);
}

PairStats PoolPairOf(const SampleStats& first, const SampleStats& second, int i, int j) {
  PairStats one{Real6ToExtended(first.Means[i]), Real6ToExtended(first.StdDevs[i]),
                Real6ToExtended(first.Means[j]), Real6ToExtended(first.StdDevs[j]),
                Real6ToExtended(first.Correlations[i][j]), first.Size};
  PairStats two{Real6ToExtended(second.Means[i]), Real6ToExtended(second.StdDevs[i]),
                Real6ToExtended(second.Means[j]), Real6ToExtended(second.StdDevs[j]),
                Real6ToExtended(second.Correlations[i][j]), second.Size};
  return PoolPair(one, two);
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
