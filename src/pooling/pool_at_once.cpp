// PoolSamplesAtOnce (see pool.h): the totals of PoolSamplesPairByPair with
// the work of each variable done once.
//
// Of the operations of PoolPair for the pair (i, j), all but a handful depend
// on one variable alone: the pooled mean, the population standard deviations
// of both samples, the pooled population and sample standard deviations, and
// the products N1 x mx1, N2 x mx2, N x MX and N x SX.  They are the same
// operations on the same operands whichever pair asks, and every extended
// operation is rounded correctly from its exact operands, so computing them
// once per variable gives the same bits.  Per pair there remain
//
//   a = ((N1 x r1) x px1) x py1        b = ((N2 x r2) x px2) x py2
//   c = (N1 x mx1) x my1               d = (N2 x mx2) x my2
//   R = (((a + b) + (c + d)) - ((N x MX) x MY)) / ((N x SX) x SY)
//
// with exactly the grouping of PoolPair (the compiler reassociates nothing
// and the x87 has no fused multiply-add).
//
// Faults: the whole computation runs with every fault masked, and the flags
// are looked at once at its end.  It performs each operation that the
// pair-by-pair loop performs, on the same operands, so it raises invalid, zero
// divide or overflow exactly when that loop would stop at some operation; and
// a result beyond the Real6 range is found here exactly when the loop's
// narrowing would stop with 205.  In either case it gives false, and the
// caller runs the loop from the first pair, which stops at the same operation
// with the same number as it always did.
#include "pooling/pool.h"

#include "pooling/float_env.h"
#include "pooling/real6_quick.h"
#include "pooling/total_size.h"

namespace {

// The terms of one variable (x or y alike), from both samples.
struct VariableTerms {
  Extended Mean1, Mean2;                  // mx1, mx2
  Extended WeightedMean1, WeightedMean2;  // N1 x mx1, N2 x mx2
  Extended Spread1, Spread2;              // px1, px2: population deviations
  Extended PooledMean;                    // MX
  Extended PooledSpread;                  // SX, population form
  Extended WeightedPooledMean;            // N x MX
  Extended WeightedPooledSpread;          // N x SX
  Extended PooledDeviation;               // SX, sample form
};

// The counts as PoolPair takes them: exact integers, "count - 1" on 16 bits;
// their total fits 16 bits (the caller has checked it).
struct Counts {
  Extended N1, N2, N, N1Less1, N2Less1, NLess1;
  uint16_t Total;
};

Counts CountsOf(uint16_t size1, uint16_t size2) {
  const uint16_t total = uint16_t(size1 + size2);
  return Counts{Extended(size1),           Extended(size2),
                Extended(total),           Extended(uint16_t(size1 - 1)),
                Extended(uint16_t(size2 - 1)), Extended(uint16_t(total - 1)),
                total};
}

// Steps 2, 4, 5 and 8 of PoolPair for one variable, in its grouping.
void ComputeTerms(const Counts& c, Extended mx1, Extended sx1, Extended mx2, Extended sx2, VariableTerms& t) {
  t.Mean1 = mx1;
  t.Mean2 = mx2;
  t.WeightedMean1 = c.N1 * mx1;
  t.WeightedMean2 = c.N2 * mx2;
  const Extended MX = (t.WeightedMean1 + t.WeightedMean2) / c.N;
  const Extended px1 = Sqrt(((sx1 * sx1) * c.N1Less1) / c.N1);
  const Extended px2 = Sqrt(((sx2 * sx2) * c.N2Less1) / c.N2);
  const Extended dx1 = mx1 - MX;
  const Extended dx2 = mx2 - MX;
  const Extended Fx = ((c.N1 * (px1 * px1)) + (c.N2 * (px2 * px2))) + ((c.N1 * (dx1 * dx1)) + (c.N2 * (dx2 * dx2)));
  const Extended SX = Fx > 0 ? Sqrt(Fx / c.N) : Extended(0);
  t.Spread1 = px1;
  t.Spread2 = px2;
  t.PooledMean = MX;
  t.PooledSpread = SX;
  t.WeightedPooledMean = c.N * MX;
  t.WeightedPooledSpread = c.N * SX;
  t.PooledDeviation = SX > 0 ? Sqrt(((SX * SX) * c.N) / c.NLess1) : SX;
}

}  // namespace

bool PoolSamplesAtOnce(const SampleStats& first, const SampleStats& second, int n, TotalStats& totals) {
  if (n <= 0) return true;
  // A total beyond 65535 stops the loop in its first pair, before any
  // arithmetic: the loop reports it from its own place.
  if (!TotalSizeFits(first.Size, second.Size)) return false;
  const Counts c = CountsOf(first.Size, second.Size);
  // The terms live in memory, not in registers the compiler might keep them
  // in: the barrier after they are computed takes their address, so every
  // term is stored before the flags are looked at.
  VariableTerms Terms[StatsCapacity + 1];
  MaskedFloatSection masked = EnterMaskedFloat();
  bool stored = true;

  for (int k = 1; k <= n; ++k) {
    ComputeTerms(c, WidenReal6Quick(first.Means[k]), WidenReal6Quick(first.StdDevs[k]),
                 WidenReal6Quick(second.Means[k]), WidenReal6Quick(second.StdDevs[k]), Terms[k]);
  }
  asm volatile("" ::"r"(Terms) : "memory");

  // A row's correlations are narrowed after the row: by then the unit has
  // stored them, and reading their bits does not wait for each division.
  Extended row[StatsCapacity + 1];
  for (int i = 1; i <= n; ++i) {
    const VariableTerms& x = Terms[i];
    const Extended n1 = c.N1, n2 = c.N2;
    for (int j = 1; j <= n; ++j) {
      const VariableTerms& y = Terms[j];
      const Extended r1 = WidenReal6Quick(first.Correlations[i][j]);
      const Extended r2 = WidenReal6Quick(second.Correlations[i][j]);
      const Extended a = ((n1 * r1) * x.Spread1) * y.Spread1;
      const Extended b = ((n2 * r2) * x.Spread2) * y.Spread2;
      const Extended cc = x.WeightedMean1 * y.Mean1;
      const Extended d = x.WeightedMean2 * y.Mean2;
      row[j] = (((a + b) + (cc + d)) - (x.WeightedPooledMean * y.PooledMean)) /
               (x.WeightedPooledSpread * y.PooledSpread);
    }
    for (int j = 1; j <= n; ++j) stored &= NarrowToReal6Quick(row[j], totals.Correlations[i][j]);
  }

  const bool faulted = (MaskedFloatFlags() & FloatRunFaults) != 0;
  LeaveMaskedFloat(masked);
  if (faulted || !stored) return false;

  // The means and deviations of every variable, as every pair stores them.
  VariableArray means, deviations;
  for (int k = 1; k <= n; ++k) {
    if (!NarrowToReal6Quick(Terms[k].PooledMean, means[k])) return false;
    if (!NarrowToReal6Quick(Terms[k].PooledDeviation, deviations[k])) return false;
  }
  for (int k = 1; k <= n; ++k) {
    totals.Means[k] = means[k];
    totals.StdDevs[k] = deviations[k];
  }
  totals.Size = c.Total;
  return true;
}
