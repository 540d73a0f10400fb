// PoolSamplesAtOnce against the pair-by-pair loop of PoolPair, and the quick
// Real6 conversions against Real6ToExtended and ExtendedToReal6: seeded random
// inputs over every exponent of the six-byte format, with the fault cases
// (sizes 0 and 1, totals beyond 65535, zero spread with equal means, values near
// the largest and the smallest Real6).  Compared are the result bits and, for
// a run that stops, the stop report with its number and its place.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <random>
#include <string>

#include "pooling/float_env.h"
#include "pooling/pool.h"
#include "pooling/real6_quick.h"
#include "pooling/total_size.h"
#include "posix_support.h"
#include "stop/fault_stop.h"
#include "stop/stop.h"
#include "test_support.h"

namespace {

// The quick routines load and store bytes in little-endian order; elsewhere
// the programs never call them.
constexpr bool LittleEndian = std::endian::native == std::endian::little;

using Random = std::mt19937_64;

// A Real6 with an exponent byte from the whole range (0 included).
Real6 AnyReal6(Random& random) {
  Real6 value;
  const uint64_t bits = random();
  for (int i = 0; i < 6; ++i) value.Bytes[size_t(i)] = uint8_t(bits >> (8 * i));
  return value;
}

// A Real6 of moderate size: exponents 2^-20 .. 2^20.
Real6 TypicalReal6(Random& random) {
  Real6 value = AnyReal6(random);
  value.Bytes[0] = uint8_t(109 + random() % 41);
  return value;
}

Real6 Stored(Extended value) { return Narrowed(value); }

// One value for a field of a sample: mostly typical, sometimes from the whole
// range, sometimes zero or one of the edges of the format.
Real6 FieldValue(Random& random, int wide) {
  const unsigned kind = unsigned(random() % 100);
  if (kind < 2) return Real6{};
  if (kind < 4) {
    static const char* const edges[] = {"FFFFFFFFFF7F", "FFFFFFFFFFFF", "FF0000000000", "FE0000000000",
                                        "010000000000", "010000000080", "02FFFFFFFF7F", "810000000000"};
    return Real6FromHex(edges[random() % 8]);
  }
  if (int(kind) < 4 + wide) return AnyReal6(random);
  return TypicalReal6(random);
}

uint16_t AnySize(Random& random) {
  switch (random() % 16) {
    case 0: return 0;
    case 1: return 1;
    case 2: return uint16_t(65535 - random() % 4);  // totals beyond 65535, or close to it
    case 3: return 2;
    default: return uint16_t(2 + random() % 3000);
  }
}

// Two random samples of n variables; wide is the percentage of fields drawn
// from the whole range of exponents.
void RandomSamples(Random& random, int n, int wide, SampleStats& first, SampleStats& second) {
  first = SampleStats{};
  second = SampleStats{};
  for (SampleStats* s : {&first, &second}) {
    for (int i = 1; i <= n; ++i) {
      s->Means[i] = FieldValue(random, wide);
      s->StdDevs[i] = FieldValue(random, wide);
      for (int j = 1; j <= n; ++j) s->Correlations[i][j] = FieldValue(random, wide);
    }
    s->Size = AnySize(random);
  }
  // Now and then a variable without spread and with equal means, which stops
  // the loop in the first pair that involves it.
  if (n > 0 && random() % 8 == 0) {
    const int k = 1 + int(random() % uint64_t(n));
    first.Means[k] = second.Means[k] = random() % 2 ? Real6{} : TypicalReal6(random);
    first.StdDevs[k] = second.StdDevs[k] = Real6{};
  }
  if (random() % 16 == 0) first.Size = second.Size = 1;
}

std::string TotalsText(const TotalStats& totals, int n) {
  std::string text = "size " + std::to_string(totals.Size);
  for (int i = 1; i <= n; ++i) {
    text += " m" + HexOf(totals.Means[i]) + " s" + HexOf(totals.StdDevs[i]);
    for (int j = 1; j <= n; ++j) text += " " + HexOf(totals.Correlations[i][j]);
  }
  return text;
}

void ReportToStandardOutput(const char* text, size_t length) {
  ssize_t ignored = write(STDOUT_FILENO, text, length);
  (void)ignored;
}

// The outcome of pooling in a child, the programs' trap of faults installed:
// the totals, or the stop it gave back, or the stop report of a fault (with
// its number and location), and the exit code.
std::string OutcomeOf(Outcome (*pool)(const SampleStats&, const SampleStats&, int, TotalStats&),
                      const SampleStats& first, const SampleStats& second, int n) {
  auto [output, code] = RunCapturingStandardOutput([&] {
    SetStopReporter(ReportToStandardOutput);
    InitFloatEnvironment();
    StopOnFloatFaults(FaultPlace::AtOperation);
    static TotalStats totals;
    totals = TotalStats{};
    const Outcome pooled = pool(first, second, n, totals);
    CheckFloatFaults();
    if (!pooled.Ok()) {
      const std::string text = OutcomeText(pooled);
      ssize_t ignored = write(STDOUT_FILENO, text.data(), text.size());
      (void)ignored;
      _exit(pooled.Number);
    }
    std::string text = TotalsText(totals, n);
    ssize_t ignored = write(STDOUT_FILENO, text.data(), text.size());
    (void)ignored;
    _exit(0);
  });
  return output + " exit " + std::to_string(code);
}

class PoolAtOnceTest : public ::testing::Test {
 protected:
  void SetUp() override { InitFloatEnvironment(); }
  void TearDown() override { CheckFloatFaults(); }
};

TEST_F(PoolAtOnceTest, QuickConversionsGiveTheBitsOfTheRuleOverEveryExponent) {
  if (!LittleEndian) GTEST_SKIP() << "a big-endian processor runs the plain routines alone";
  Random random(11);
  for (int round = 0; round < 4000; ++round) {
    for (int e = 0; e < 256; ++e) {
      Real6 value = AnyReal6(random);
      value.Bytes[0] = uint8_t(e);
      ASSERT_EQ(BitsText(WidenReal6Quick(value)), BitsText(Real6ToExtended(value))) << HexOf(value);
    }
  }
  // Narrowing: extended values around and inside the Real6 range, with
  // random significands and the ties of the rounding; now and then an
  // exponent from anywhere below the range (denormals included).
  for (int round = 0; round < 1000000; ++round) {
    const uint16_t exponent = uint16_t(round % 16 == 2 ? random() % 16254 : 16254 - 3 + random() % 262);
    uint64_t significand = random() | (uint64_t(1) << 63);
    if (round % 4 == 0) significand = (significand & ~((uint64_t(1) << 24) - 1)) | (uint64_t(1) << 23);
    if (round % 8 == 1) significand |= (uint64_t(1) << 63) - 1;
    const Extended value = ExtendedOf(uint16_t(exponent | (random() % 2 ? 0x8000 : 0)), significand);
    Real6 quick{};
    const bool inRange = NarrowToReal6Quick(value, quick);
    // Within the range the rule gives bits; beyond it, it would stop with 205:
    // the exponent reaches 256 with the rounding's carry.
    const int e = int(exponent) - 16254 + (((significand >> 24) + ((significand >> 23) & 1)) >> 40 ? 1 : 0);
    ASSERT_EQ(inRange, e < 256) << BitsText(value);
    if (inRange) {
      const std::string plain = HexOf(Narrowed(value));
      ASSERT_EQ(HexOf(quick), plain) << BitsText(value);
      Real6 small{};
      NarrowSmallToReal6Quick(value, small);
      ASSERT_EQ(HexOf(small), plain) << BitsText(value);
    }
  }
  // Just below 2^-128: the rounding would carry it up to the smallest value,
  // but it lies below the range, and that decides.
  Real6 small{};
  NarrowSmallToReal6Quick(ExtendedOf(0x3F7E, ~uint64_t(0)), small);
  EXPECT_EQ(HexOf(small), "000000000000");
  NarrowSmallToReal6Quick(ExtendedOf(0xBF7E, ~uint64_t(0)), small);
  EXPECT_EQ(HexOf(small), "000000000000");
  Real6 out{};
  EXPECT_FALSE(NarrowToReal6Quick(Infinity(), out));
  EXPECT_FALSE(NarrowToReal6Quick(QuietNaN(), out));
  EXPECT_TRUE(NarrowToReal6Quick(ExtendedOf(0, 1), out));
  EXPECT_EQ(HexOf(out), "000000000000");
}

// A million pairs: two-variable samples, pooled at once and pair by pair
// (four PoolPairOf calls) with every fault masked.  The fast routine must
// succeed exactly when the loop raises no stopping fault and stores nothing
// beyond the Real6 range, and then give the loop's bits.
TEST_F(PoolAtOnceTest, AMillionPairsGiveTheBitsOfPoolPairOrFallBackExactlyWhenItWouldStop) {
  if (!LittleEndian) GTEST_SKIP() << "a big-endian processor runs the plain routines alone";
  Random random(2026);
  SampleStats first, second;
  TotalStats fast{}, loop{};
  int succeeded = 0;
  for (int round = 0; round < 250000; ++round) {
    RandomSamples(random, 2, round % 3 == 0 ? 40 : 2, first, second);
    fast = TotalStats{};
    const bool atOnce = PoolSamplesAtOnce(first, second, 2, fast);
    // The loop stops in its first pair, before any arithmetic (the whole
    // poolings below compare that stop).
    if (!TotalSizeFits(first.Size, second.Size)) {
      ASSERT_FALSE(atOnce) << "round " << round << ": sizes " << first.Size << ", " << second.Size;
      continue;
    }

    MaskedFloatSection masked = EnterMaskedFloat();
    bool storable = true;
    loop = TotalStats{};
    for (int i = 1; i <= 2; ++i) {
      for (int j = 1; j <= 2; ++j) {
        PairStats pooled = PoolPairOf(first, second, i, j);
        storable &= NarrowToReal6Quick(pooled.Mx, loop.Means[i]);
        storable &= NarrowToReal6Quick(pooled.My, loop.Means[j]);
        storable &= NarrowToReal6Quick(pooled.Sx, loop.StdDevs[i]);
        storable &= NarrowToReal6Quick(pooled.Sy, loop.StdDevs[j]);
        storable &= NarrowToReal6Quick(pooled.R, loop.Correlations[i][j]);
        loop.Size = pooled.N;
      }
    }
    const bool stops = (MaskedFloatFlags() & FloatRunFaults) != 0 || !storable;
    LeaveMaskedFloat(masked);

    ASSERT_EQ(atOnce, !stops) << "round " << round << ": " << TotalsText(first, 2) << " / "
                              << TotalsText(second, 2);
    if (atOnce) {
      ++succeeded;
      ASSERT_EQ(TotalsText(fast, 2), TotalsText(loop, 2)) << "round " << round;
    }
  }
  EXPECT_EQ(CurrentControlWord(), RunControlWord & DefinedControlBits);
  // Both outcomes must be well represented for the comparison to mean much.
  EXPECT_GT(succeeded, 50000);
  EXPECT_LT(succeeded, 240000);
}

// Whole poolings of random n in a child each, through PoolSamples (which
// takes the fast routine) and through the loop alone: the same totals, or the
// same stop report (number and place) and exit code.
TEST(PoolAtOnceDeathTest, AThousandWholePoolingsEndAsThePairByPairLoopDoes) {
  Random random(7);
  SampleStats first, second;
  int stopped = 0;
  for (int round = 0; round < 1000; ++round) {
    const int n = round % 10 == 0 ? 50 : int(random() % 51);
    RandomSamples(random, n, round % 4 == 0 ? 3 : 0, first, second);
    const std::string fast = OutcomeOf(PoolSamples, first, second, n);
    const std::string loop = OutcomeOf(PoolSamplesPairByPair, first, second, n);
    ASSERT_EQ(fast, loop) << "round " << round << ", n = " << n;
    if (fast.find("Runtime error") != std::string::npos) ++stopped;
  }
  EXPECT_GT(stopped, 100);
  EXPECT_LT(stopped, 900);
}

TEST(PoolAtOnceDeathTest, TheFaultCasesStopAtTheSameOperationWithTheSameNumber) {
  struct Case {
    const char* What;
    Real6 Mean1, Sd1, Mean2, Sd2;
    uint16_t Size1, Size2;
    int Number;
  };
  const Real6 zero{}, one = Stored(1), three = Stored(3), big = Stored(X(1.7e38)), minusBig = Stored(X(-1.7e38));
  const Real6 tiny = Real6FromHex("010000000000");
  const Case cases[] = {
      {"first size 0", one, one, three, one, 0, 5, 200},
      {"second size 0, its deviation zero", one, one, three, zero, 5, 0, 207},
      {"both sizes 0", one, one, three, one, 0, 0, 207},
      {"sizes 1, equal means", three, one, three, one, 1, 1, 207},
      {"sizes 1, equal means 0", zero, one, zero, one, 1, 1, 207},
      {"zero spread, equal means", three, zero, three, zero, 4, 6, 207},
      {"a total of 65537", one, one, three, one, 65535, 2, 215},
      {"a total of 65536", one, one, three, one, 65535, 1, 215},
      {"a total of 70000", one, one, three, three, 40000, 30000, 215},
      {"the largest total, 65535", one, one, three, three, 65534, 1, 0},
      {"a deviation beyond the range when stored", big, zero, minusBig, zero, 1, 1, 205},
      {"the smallest values", tiny, tiny, tiny, tiny, 3, 4, 0},
      {"a sound variable", one, one, three, three, 3, 4, 0},
  };
  for (const Case& c : cases) {
    for (int n : {1, 2, 3}) {
      // The case sits in the last variable; the others are sound.
      SampleStats first{}, second{};
      for (int k = 1; k <= n; ++k) {
        const bool faulty = k == n;
        first.Means[k] = faulty ? c.Mean1 : Stored(k);
        first.StdDevs[k] = faulty ? c.Sd1 : Stored(2);
        second.Means[k] = faulty ? c.Mean2 : Stored(-k);
        second.StdDevs[k] = faulty ? c.Sd2 : Stored(X(1.5));
        for (int j = 1; j <= n; ++j) first.Correlations[k][j] = second.Correlations[k][j] = Stored(X(0.25));
      }
      first.Size = c.Size1;
      second.Size = c.Size2;
      const std::string fast = OutcomeOf(PoolSamples, first, second, n);
      EXPECT_EQ(fast, OutcomeOf(PoolSamplesPairByPair, first, second, n)) << c.What << ", n = " << n;
      // With sound variables before it, a fault of the sizes stops earlier.
      if (n == 1) {
        EXPECT_NE(fast.find("exit " + std::to_string(c.Number)), std::string::npos) << c.What << ": " << fast;
      }
    }
  }
}

}  // namespace

namespace {

// PoolSamplesMasked, as a caller that the run's stops must not end sees it:
// the same totals as the loop of the rule where the loop finishes, and the
// loop's stop number where it stops, fault cases and wrapped totals included.
TEST(PoolMaskedTest, GivesTheLoopsTotalsOrTheNumberOfItsStop) {
  Random random(1919);
  SampleStats first, second;
  int stopped = 0;
  for (int round = 0; round < 2000; ++round) {
    const int n = 1 + round % 3;
    RandomSamples(random, n, round % 4 == 0 ? 40 : 2, first, second);
    if (round % 5 == 0) first.Size = uint16_t(random() % 2);
    const std::string loop = OutcomeOf(PoolSamplesPairByPair, first, second, n);
    TotalStats totals{};
    const CallerFloat caller = EnterCallerFloat();
    const int number = PoolSamplesMasked(first, second, n, totals);
    LeaveCallerFloat(caller);
    if (number == 0) {
      ASSERT_EQ(TotalsText(totals, n) + " exit 0", loop) << "round " << round;
    } else {
      ++stopped;
      ASSERT_EQ(loop.substr(loop.size() - 9), " exit " + std::to_string(number)) << "round " << round << ": " << loop;
    }
  }
  EXPECT_GT(stopped, 200);
}

// The caller's environment is as it was: its control word and its flags.
TEST(PoolMaskedTest, LeavesTheCallersFloatingPointEnvironment) {
  const uint16_t before = CurrentControlWord();
  SampleStats first{}, second{};
  first.Size = second.Size = 0;  // 0 / 0: a fault found, not raised
  TotalStats totals{};
  const CallerFloat caller = EnterCallerFloat();
  EXPECT_EQ(PoolSamplesMasked(first, second, 1, totals), 207);
  LeaveCallerFloat(caller);
  EXPECT_EQ(CurrentControlWord(), before);
}

}  // namespace
