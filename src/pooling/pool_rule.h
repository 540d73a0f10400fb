// The rule of PoolPair, written once for both ways of running it: the
// programs' own, whose faults stop the run (pool.cpp), and the masked one of
// the library, whose steps are looked at (pool_masked.cpp).
//
// Standard deviations come in sample form (divisor count - 1); each is turned
// into population form (divisor count), the population moments of the two
// samples are pooled, and the pooled values are turned back into sample form.
// The grouping of every expression below is the rule itself: each operation is
// one extended operation, rounded to nearest, and nothing is narrowed between
// them.  Counts are 16-bit: a total beyond 65535 stops the run where it is
// formed, before any other step, and "count - 1" is taken on the 16-bit
// value, so a count of 0 gives 65535.
#pragma once

#include "pooling/pool.h"

// PoolPair with the step type of its caller.  Each step's result is stored
// before the next step begins, and the steps run in the order written, so a
// fault stops the run at the step that raised it, whichever other step could
// fault.
template <class Step>
PairStats PoolPairIn(const PairStats& first, const PairStats& second, uint16_t total) {
  Step mx1 = first.Mx, sx1 = first.Sx, my1 = first.My, sy1 = first.Sy, r1 = first.R;
  Step mx2 = second.Mx, sx2 = second.Sx, my2 = second.My, sy2 = second.Sy, r2 = second.R;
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

inline PairStats PoolPairOfIn(const SampleStats& first, const SampleStats& second, int i, int j,
                       PairStats (*pool)(const PairStats&, const PairStats&)) {
  PairStats one{Real6ToExtended(first.Means[i]), Real6ToExtended(first.StdDevs[i]),
                Real6ToExtended(first.Means[j]), Real6ToExtended(first.StdDevs[j]),
                Real6ToExtended(first.Correlations[i][j]), first.Size};
  PairStats two{Real6ToExtended(second.Means[i]), Real6ToExtended(second.StdDevs[i]),
                Real6ToExtended(second.Means[j]), Real6ToExtended(second.StdDevs[j]),
                Real6ToExtended(second.Correlations[i][j]), second.Size};
  return pool(one, two);
}
