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

// The steps of a run's pooling: each result stored before the next step
// begins (on the x87 a pending fault traps at the store).
class RunStep {
 public:
  struct Record {};
  RunStep(Extended value, Record&) : Stored(value) {}
  RunStep& operator=(Extended value) {
    Stored = value;
    return *this;
  }
  operator Extended() const { return Stored; }

 private:
  StoredExtended Stored;
};

// A step of the masked pooling: stored as a step of a run is, and then
// looked at: the first step after which a fault flag stands is the step at
// which a run would have stopped.  A run stops at the first faulting
// operation, with that operation's own faults; a step ends at most one such
// operation whose faults could differ from the flags it leaves, for within a
// step nothing after a faulting operation raises a fault of a higher rank
// (the steps below: a sum of squares, a root of a quotient of squares, one
// quotient), so the flags after the step give the same number.
class CheckedStep {
 public:
  // The number of the first step of the pooling that raised a fault, 0
  // while none has.
  struct Record {
    int Fault = 0;
  };
  CheckedStep(Extended value, Record& record) : Stored(value), Seen(&record) { Check(); }
  CheckedStep& operator=(Extended value) {
    Stored = value;
    Check();
    return *this;
  }
  operator Extended() const { return Stored; }

 private:
  void Check() {
    if (Seen->Fault != 0) return;
    const uint8_t faults = MaskedFloatFlags() & FloatRunFaults;
    if (faults != 0) Seen->Fault = FloatFaultNumber(faults);
  }
  StoredExtended Stored;
  Record* Seen;
};

// PoolPair with the step type of its caller.  Each step's result is stored
// before the next step begins, and the steps run in the order written, so a
// fault stops the run at the step that raised it, whichever other step could
// fault.
template <class Step>
PairStats PoolPairIn(const PairStats& first, const PairStats& second, uint16_t total, typename Step::Record& record) {
  auto S = [&record](Extended value) { return Step(value, record); };
  Step mx1 = S(first.Mx), sx1 = S(first.Sx), my1 = S(first.My), sy1 = S(first.Sy), r1 = S(first.R);
  Step mx2 = S(second.Mx), sx2 = S(second.Sx), my2 = S(second.My), sy2 = S(second.Sy), r2 = S(second.R);
  const Extended n1 = first.N, n2 = second.N, n = total;
  const Extended n1Less1 = uint16_t(first.N - 1), n2Less1 = uint16_t(second.N - 1);
  const Extended nLess1 = uint16_t(total - 1);

  // The pooled means.
  Step MX = S(((n1 * mx1) + (n2 * mx2)) / n);
  Step MY = S(((n1 * my1) + (n2 * my2)) / n);

  // The population standard deviations of each sample.
  Step px1 = S(Sqrt(((sx1 * sx1) * n1Less1) / n1));
  Step py1 = S(Sqrt(((sy1 * sy1) * n1Less1) / n1));
  Step px2 = S(Sqrt(((sx2 * sx2) * n2Less1) / n2));
  Step py2 = S(Sqrt(((sy2 * sy2) * n2Less1) / n2));

  // The pooled population standard deviations: within-sample plus
  // between-sample sums of squares.
  Step dx1 = S(mx1 - MX);
  Step dx2 = S(mx2 - MX);
  Step Fx = S(((n1 * (px1 * px1)) + (n2 * (px2 * px2))) + ((n1 * (dx1 * dx1)) + (n2 * (dx2 * dx2))));
  Step SX = S(Fx > 0 ? Sqrt(Fx / n) : Extended(0));
  Step dy1 = S(my1 - MY);
  Step dy2 = S(my2 - MY);
  Step Fy = S(((n1 * (py1 * py1)) + (n2 * (py2 * py2))) + ((n1 * (dy1 * dy1)) + (n2 * (dy2 * dy2))));
  Step SY = S(Fy > 0 ? Sqrt(Fy / n) : Extended(0));

  // The pooled correlation, from the pooled cross products and the population
  // standard deviations.
  Step a = S(((n1 * r1) * px1) * py1);
  Step b = S(((n2 * r2) * px2) * py2);
  Step c = S((n1 * mx1) * my1);
  Step d = S((n2 * mx2) * my2);
  Step R = S((((a + b) + (c + d)) - ((n * MX) * MY)) / ((n * SX) * SY));

  // Back to sample standard deviations.
  if (SX > 0) SX = Sqrt(((SX * SX) * n) / nLess1);
  if (SY > 0) SY = Sqrt(((SY * SY) * n) / nLess1);

  return PairStats{MX, SX, MY, SY, R, total};
}

// The pair (i, j) of one sample, each value widened from its Real6.
PairStats PairOf(const SampleStats& sample, int i, int j) {
  return PairStats{Real6ToExtended(sample.Means[i]), Real6ToExtended(sample.StdDevs[i]),
                   Real6ToExtended(sample.Means[j]), Real6ToExtended(sample.StdDevs[j]),
                   Real6ToExtended(sample.Correlations[i][j]), sample.Size};
}

PairStats PoolPairOfIn(const SampleStats& first, const SampleStats& second, int i, int j,
                       CheckedStep::Record& record) {
  return PoolPairIn<CheckedStep>(PairOf(first, i, j), PairOf(second, i, j), uint16_t(first.Size + second.Size),
                                 record);
}

}  // namespace

PairStats PoolPair(const PairStats& first, const PairStats& second) {
  RunStep::Record none;
  return PoolPairIn<RunStep>(first, second, uint16_t(first.N + second.N), none);
}

Outcome PoolSamples(const SampleStats& first, const SampleStats& second, int n, TotalStats& totals) {
  if (FastPathsBuilt && PoolSamplesAtOnce(first, second, n, totals)) return Done();
  return PoolSamplesPairByPair(first, second, n, totals);
}

PairStats PoolPairOf(const SampleStats& first, const SampleStats& second, int i, int j) {
  return PoolPair(PairOf(first, i, j), PairOf(second, i, j));
}

Outcome PoolSamplesPairByPair(const SampleStats& first, const SampleStats& second, int n, TotalStats& totals) {
  // The first pair forms the total count before any arithmetic.
  if (n >= 1 && !TotalSizeFits(first.Size, second.Size)) return StopOutcome(IntegerOverflow);
  for (int i = 1; i <= n; ++i) {
    for (int j = 1; j <= n; ++j) {
      const PairStats pooled = PoolPairOf(first, second, i, j);
      if (!(ExtendedToReal6(pooled.Mx, totals.Means[i]) && ExtendedToReal6(pooled.My, totals.Means[j]) &&
            ExtendedToReal6(pooled.Sx, totals.StdDevs[i]) && ExtendedToReal6(pooled.Sy, totals.StdDevs[j]) &&
            ExtendedToReal6(pooled.R, totals.Correlations[i][j])))
        return StopOutcome(FloatOverflowStop);
      totals.Size = pooled.N;
    }
  }
  CheckFloatFaults();
  return Done();
}

int PoolSamplesMasked(const SampleStats& first, const SampleStats& second, int n, TotalStats& totals) {
  if (n >= 1 && !TotalSizeFits(first.Size, second.Size)) return IntegerOverflow;
  if (FastPathsBuilt && PoolSamplesAtOnce(first, second, n, totals)) return 0;
  // The loop of the rule, looked at step by step and at every narrowing.
  MaskedFloatSection masked = EnterMaskedFloat();
  int fault = 0;
  for (int i = 1; i <= n && fault == 0; ++i) {
    for (int j = 1; j <= n && fault == 0; ++j) {
      CheckedStep::Record steps;
      PairStats pooled = PoolPairOfIn(first, second, i, j, steps);
      fault = steps.Fault;
      if (fault == 0 &&
          !(ExtendedToReal6(pooled.Mx, totals.Means[i]) && ExtendedToReal6(pooled.My, totals.Means[j]) &&
            ExtendedToReal6(pooled.Sx, totals.StdDevs[i]) && ExtendedToReal6(pooled.Sy, totals.StdDevs[j]) &&
            ExtendedToReal6(pooled.R, totals.Correlations[i][j])))
        fault = FloatOverflowStop;
      totals.Size = pooled.N;
    }
  }
  LeaveMaskedFloat(masked);
  return fault;
}
