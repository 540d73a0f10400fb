// PoolSamplesMasked (see pool.h): the rule of pool_rule.h with every step
// looked at, for a caller that the run's stops must not end.  Nothing here
// stops the run, so the library links it without the programs' stops.
#include "pooling/float_env.h"
#include "pooling/pool.h"
#include "pooling/pool_rule.h"
#include "pooling/total_size.h"
#include "runtime/fast_paths.h"

namespace {

// The fault found by the steps of the masked pooling on this thread: the
// number of the first step that raised a fault, 0 while none has.
thread_local int StepFault = 0;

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
  CheckedStep(Extended value) : Stored(value) { Check(); }
  CheckedStep& operator=(Extended value) {
    Stored = value;
    Check();
    return *this;
  }
  operator Extended() const { return Stored; }

 private:
  void Check() {
    if (StepFault != 0) return;
    const uint8_t faults = MaskedFloatFlags() & FloatRunFaults;
    if (faults != 0) StepFault = FloatFaultNumber(faults);
  }
  StoredExtended Stored;
};

PairStats PoolPairChecked(const PairStats& first, const PairStats& second) {
  return PoolPairIn<CheckedStep>(first, second, uint16_t(first.N + second.N));
}

}  // namespace

int PoolSamplesMasked(const SampleStats& first, const SampleStats& second, int n, TotalStats& totals) {
  if (n >= 1 && !TotalSizeFits(first.Size, second.Size)) return IntegerOverflow;
  if (FastPathsBuilt && PoolSamplesAtOnce(first, second, n, totals)) return 0;
  // The loop of the rule, looked at step by step and at every narrowing.
  MaskedFloatSection masked = EnterMaskedFloat();
  StepFault = 0;
  int fault = 0;
  for (int i = 1; i <= n && fault == 0; ++i) {
    for (int j = 1; j <= n && fault == 0; ++j) {
      PairStats pooled = PoolPairOfIn(first, second, i, j, PoolPairChecked);
      fault = StepFault;
      if (fault == 0 && !(NarrowToReal6(pooled.Mx, totals.Means[i]) && NarrowToReal6(pooled.My, totals.Means[j]) &&
                          NarrowToReal6(pooled.Sx, totals.StdDevs[i]) && NarrowToReal6(pooled.Sy, totals.StdDevs[j]) &&
                          NarrowToReal6(pooled.R, totals.Correlations[i][j])))
        fault = 205;
      totals.Size = pooled.N;
    }
  }
  LeaveMaskedFloat(masked);
  return fault;
}
