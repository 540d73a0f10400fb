// The pooling of two samples: identities with exact expectations, the 16-bit
// counts, the faults, and the store order of PoolSamples.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>

#include "pooling/float_env.h"
#include "pooling/pool.h"
#include "stop/fault_stop.h"
#include "stop/stop.h"
#include "test_support.h"

namespace {

class PoolTest : public ::testing::Test {
 protected:
  void SetUp() override { InitFloatEnvironment(); }
  void TearDown() override { CheckFloatFaults(); }
};

PairStats Pair(Extended mx, Extended sx, Extended my, Extended sy, Extended r, uint16_t n) {
  return PairStats{mx, sx, my, sy, r, n};
}

// Real6 values, as the pooling always meets them.
Extended Stored(Extended value) { return Real6ToExtended(Narrowed(value)); }

// Equal up to the rounding of the last bits.
void ExpectNear(Extended got, Extended want) {
  const Extended distance = got > want ? got - want : want - got;
  const Extended scale = want < 0 ? -want : want;
  EXPECT_TRUE(distance <= scale * Pow2(-50)) << BitsText(got) << " vs " << BitsText(want);
}

TEST_F(PoolTest, TwoIdenticalSamplesKeepMeansAndCorrelation) {
  const Extended mx = Stored(X(12.25)), sx = Stored(X(3.5)), my = Stored(X(-4.75)), sy = Stored(X(0.8));
  const Extended r = Stored(X(0.3));
  const uint16_t m = 20;
  PairStats total = PoolPair(Pair(mx, sx, my, sy, r, m), Pair(mx, sx, my, sy, r, m));
  EXPECT_EQ(total.N, 2 * m);
  EXPECT_EQ(total.Mx, mx);
  EXPECT_EQ(total.My, my);
  // s * sqrt(2(m - 1) / (2m - 1)), up to the rounding of the last bits.
  const Extended factor = Sqrt(Extended(2 * (m - 1)) / (2 * m - 1));
  ExpectNear(total.Sx, sx * factor);
  ExpectNear(total.Sy, sy * factor);
  ExpectNear(total.R, r);
}

TEST_F(PoolTest, TwoSamplesOfSizeOneGiveMeanAndSpreadOfTheirValues) {
  const Extended a = 7, b = 10, c = 2, d = -4;
  // The standard deviations that a sample of size 1 states are multiplied by
  // its count minus 1, which is 0: they have no effect.
  PairStats total = PoolPair(Pair(a, 123, c, 456, X(0.9), 1), Pair(b, 789, d, 1, X(-0.2), 1));
  EXPECT_EQ(total.N, 2);
  EXPECT_EQ(total.Mx, X(8.5));
  EXPECT_EQ(total.My, -1);
  ExpectNear(total.Sx, 3 / Sqrt(2));
  ExpectNear(total.Sy, 6 / Sqrt(2));
  // Both variables move in opposite directions between the two values.
  ExpectNear(total.R, -1);
}

TEST_F(PoolTest, TheSpreadOfASampleOfSizeOneHasNoEffectAtAll) {
  PairStats second = Pair(Stored(X(5.5)), Stored(X(2.25)), Stored(X(1.5)), Stored(X(0.75)), Stored(X(0.4)), 30);
  PairStats one = PoolPair(Pair(3, 0, 2, 0, 0, 1), second);
  PairStats other = PoolPair(Pair(3, X(1e30), 2, 77, X(0.5), 1), second);
  EXPECT_EQ(BitsText(one.Sx), BitsText(other.Sx));
  EXPECT_EQ(BitsText(one.Sy), BitsText(other.Sy));
  // Nor does its correlation: r1 enters only multiplied by px1 * py1 = 0.
  EXPECT_EQ(BitsText(one.R), BitsText(other.R));
}

TEST_F(PoolTest, TheLargestTotalIs65535) {
  PairStats total = PoolPair(Pair(1, 1, 1, 1, X(0.5), 30000), Pair(2, 1, 2, 1, X(0.5), 35535));
  EXPECT_EQ(total.N, 65535);
  EXPECT_EQ(total.Mx, Extended(30000 * 1 + 35535 * 2) / 65535);
}

TEST_F(PoolTest, EveryPairStoresTheSameMeansAndDeviationsOfAVariable) {
  std::mt19937_64 random(7);
  std::uniform_real_distribution<double> value(-100, 100), spread(0.1, 30), r(-1, 1);
  const int n = 6;
  SampleStats first{}, second{};
  for (SampleStats* s : {&first, &second}) {
    for (int i = 1; i <= n; ++i) {
      s->Means[i] = Narrowed(X(value(random)));
      s->StdDevs[i] = Narrowed(X(spread(random)));
      for (int j = 1; j <= n; ++j) s->Correlations[i][j] = Narrowed(X(i == j ? 1.0 : r(random)));
    }
  }
  first.Size = 17;
  second.Size = 29;
  TotalStats totals{};
  EXPECT_TRUE(PoolSamples(first, second, n, totals).Ok());
  EXPECT_EQ(totals.Size, 46);
  for (int i = 1; i <= n; ++i) {
    for (int j = 1; j <= n; ++j) {
      auto pair = [&](const SampleStats& s) {
        return Pair(Real6ToExtended(s.Means[i]), Real6ToExtended(s.StdDevs[i]), Real6ToExtended(s.Means[j]),
                    Real6ToExtended(s.StdDevs[j]), Real6ToExtended(s.Correlations[i][j]), s.Size);
      };
      PairStats pooled = PoolPair(pair(first), pair(second));
      EXPECT_EQ(HexOf(Narrowed(pooled.Mx)), HexOf(totals.Means[i])) << i << "," << j;
      EXPECT_EQ(HexOf(Narrowed(pooled.My)), HexOf(totals.Means[j])) << i << "," << j;
      EXPECT_EQ(HexOf(Narrowed(pooled.Sx)), HexOf(totals.StdDevs[i])) << i << "," << j;
      EXPECT_EQ(HexOf(Narrowed(pooled.Sy)), HexOf(totals.StdDevs[j])) << i << "," << j;
      // Pair (i, j) lands in [i][j]; no symmetry is imposed.
      EXPECT_EQ(HexOf(Narrowed(pooled.R)), HexOf(totals.Correlations[i][j])) << i << "," << j;
    }
  }
}

TEST_F(PoolTest, NothingIsPooledForNoVariables) {
  SampleStats first{}, second{};
  first.Size = 3;
  second.Size = 4;
  TotalStats totals{};
  EXPECT_TRUE(PoolSamples(first, second, 0, totals).Ok());
  EXPECT_EQ(totals.Size, 0);
}

// Samples of one variable with the values of a pair's x.
void OneVariable(const PairStats& pair, SampleStats& sample) {
  sample = SampleStats{};
  sample.Means[1] = Narrowed(pair.Mx);
  sample.StdDevs[1] = Narrowed(pair.Sx);
  sample.Correlations[1][1] = Narrowed(pair.R);
  sample.Size = pair.N;
}

// The stops that the pooling finds itself come back as its outcome, before
// any arithmetic (a total beyond 65535, whose wrapped value would raise the
// faults of a total of 1 or 0) or where a result is stored.
TEST_F(PoolTest, GivesBackTheStopsItFindsAsItsOutcome) {
  const struct {
    const char* What;
    PairStats First, Second;
    std::string Outcome;
  } cases[] = {
      {"a total of 65537", Pair(1, 2, 1, 2, X(0.5), 65535), Pair(3, 1, 3, 1, X(0.5), 2), "stop 215"},
      {"a total of 65536, all zero", Pair(0, 0, 0, 0, 0, 65535), Pair(0, 0, 0, 0, 0, 1), "stop 215"},
      {"a total of 70000, sound values", Pair(1, 1, 1, 1, X(0.5), 40000), Pair(2, 1, 2, 1, X(0.5), 30000),
       "stop 215"},
      {"the largest sizes", Pair(1, 1, 1, 1, X(0.5), 65535), Pair(2, 1, 2, 1, X(0.5), 65535), "stop 215"},
      // Two single values at either end of the range: the pooled deviation,
      // 1.7e38 x sqrt(2), lies past the largest Real6.
      {"a deviation beyond the Real6 range", Pair(X(1.7e38), 0, X(1.7e38), 0, 1, 1),
       Pair(X(-1.7e38), 0, X(-1.7e38), 0, 1, 1), "stop 205"},
  };
  for (const auto& c : cases) {
    SampleStats first, second;
    OneVariable(c.First, first);
    OneVariable(c.Second, second);
    TotalStats totals{};
    EXPECT_EQ(OutcomeText(PoolSamples(first, second, 1, totals)), c.Outcome) << c.What;
    EXPECT_EQ(OutcomeText(PoolSamplesPairByPair(first, second, 1, totals)), c.Outcome) << c.What;
    // No variables: no pair, so no total is formed.
    EXPECT_TRUE(PoolSamples(first, second, 0, totals).Ok()) << c.What;
  }
}

using PoolDeathTest = ::testing::Test;

// The arithmetic's faults are the programs' stop at the faulting operation
// (the trap that a program's start-up installs, stop/fault_stop.h).
TEST(PoolDeathTest, FaultsStopTheRunWithTheirNumbers) {
  const struct {
    const char* What;
    PairStats First, Second;
    int Number;
  } cases[] = {
      {"first size 0, its deviation nonzero", Pair(1, 2, 1, 2, X(0.5), 0), Pair(3, 1, 3, 1, X(0.5), 5), 200},
      {"second size 0, its deviation zero", Pair(1, 2, 1, 2, X(0.5), 5), Pair(3, 0, 3, 0, X(0.5), 0), 207},
      // 0 / 0 in the means comes before the deviations' x / 0.
      {"both sizes 0", Pair(1, 2, 1, 2, X(0.5), 0), Pair(3, 1, 3, 1, X(0.5), 0), 207},
      {"zero pooled variance, common mean 0", Pair(0, 0, 0, 0, 1, 1), Pair(0, 0, 0, 0, 1, 1), 207},
      {"zero pooled variance, common mean 3", Pair(3, 0, 3, 0, 1, 4), Pair(3, 0, 3, 0, 1, 6), 207},
  };
  for (const auto& c : cases) {
    auto pool = [&] {
      SetStopReporter(ReportToStandardError);
      InitFloatEnvironment();
      StopOnFloatFaults(FaultPlace::AtOperation);
      SampleStats first, second;
      OneVariable(c.First, first);
      OneVariable(c.Second, second);
      TotalStats totals{};
      const Outcome pooled = PoolSamples(first, second, 1, totals);
      CheckFloatFaults();
      std::_Exit(pooled.Ok() ? 0 : 1);
    };
    EXPECT_EXIT(pool(), ::testing::ExitedWithCode(c.Number), ReportPattern(c.Number)) << c.What;
  }
}

}  // namespace
