// Real6 and its conversions: the storage format, the rounding of the
// narrowing, its range, and the truncation of sample sizes.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "pooling/float_env.h"
#include "pooling/real6.h"
#include "test_support.h"

namespace {

struct Narrowing {
  const char* What;
  Extended Value;
  const char* Bytes;
};

TEST(Real6Test, NarrowsTheExamplesAndTheEdgesOfTheRounding) {
  const Extended halfway = 1.0L + std::ldexp(1.0L, -40);
  const Narrowing cases[] = {
      {"one", 1.0L, "810000000000"},
      {"one half", 0.5L, "800000000000"},
      {"minus two and a half", -2.5L, "8200000000A0"},
      {"one hundred", 100.0L, "870000000048"},
      {"the extended value nearest 0.1", 0.1L, "7DCDCCCCCC4C"},
      {"1 + 2^-40, a tie, goes away from zero", halfway, "810100000000"},
      {"-(1 + 2^-40) likewise", -halfway, "810100000080"},
      {"just below the tie goes down", halfway - std::ldexp(1.0L, -63), "810000000000"},
      {"2 - 2^-41 carries into the exponent", 2.0L - std::ldexp(1.0L, -41), "820000000000"},
      {"2^-129 is below the range", std::ldexp(1.0L, -129), "000000000000"},
      {"-2^-129 too, without its sign", -std::ldexp(1.0L, -129), "000000000000"},
      {"2^-128 is the smallest value", std::ldexp(1.0L, -128), "010000000000"},
      {"2^127 - 2^87 is the largest", std::ldexp(1.0L, 127) - std::ldexp(1.0L, 87), "FFFFFFFFFF7F"},
      {"negative zero", -0.0L, "000000000000"},
      {"a denormal", std::numeric_limits<Extended>::denorm_min(), "000000000000"},
  };
  for (const Narrowing& c : cases) EXPECT_EQ(HexOf(ExtendedToReal6(c.Value)), c.Bytes) << c.What;
}

TEST(Real6Test, WidensExactly) {
  EXPECT_EQ(Real6ToExtended(Real6FromHex("810000000000")), 1.0L);
  EXPECT_EQ(Real6ToExtended(Real6FromHex("8200000000A0")), -2.5L);
  EXPECT_EQ(Real6ToExtended(Real6FromHex("FFFFFFFFFF7F")), std::ldexp(1.0L, 127) - std::ldexp(1.0L, 87));
  EXPECT_EQ(Real6ToExtended(Real6FromHex("010000000000")), std::ldexp(1.0L, -128));
  // An exponent byte of 0 is zero whatever the other bytes hold, and it is
  // the positive zero.
  Extended zero = Real6ToExtended(Real6FromHex("00FFFFFFFFFF"));
  EXPECT_EQ(zero, 0.0L);
  EXPECT_FALSE(std::signbit(zero));
}

TEST(Real6Test, EveryNonZeroPatternSurvivesWideningAndNarrowing) {
  std::mt19937_64 random(20261222);
  for (int i = 0; i < 200000; ++i) {
    uint64_t bits = random();
    Real6 value{};
    for (int b = 0; b < 6; ++b) value.Bytes[size_t(b)] = uint8_t(bits >> (8 * b));
    if (value.Bytes[0] == 0) continue;
    ASSERT_EQ(HexOf(ExtendedToReal6(Real6ToExtended(value))), HexOf(value));
  }
}

using Real6DeathTest = ::testing::Test;

TEST(Real6DeathTest, StopsWith205AboveTheRange) {
  SetStopReporter(ReportToStandardError);
  const Extended tooLarge[] = {
      std::ldexp(1.0L, 127),                           // 2^127
      std::ldexp(1.0L, 127) - std::ldexp(1.0L, 86),    // rounds up past the largest value
      std::numeric_limits<Extended>::infinity(),
      std::numeric_limits<Extended>::quiet_NaN(),
  };
  for (Extended value : tooLarge)
    EXPECT_EXIT(ExtendedToReal6(value), ::testing::ExitedWithCode(205), ReportPattern(205)) << BitsText(value);
}

TEST(Real6Test, TruncatesSampleSizesToSixteenBits) {
  const struct {
    Extended Value;
    uint16_t Count;
  } cases[] = {{25.9L, 25}, {0.99L, 0}, {-1.5L, 65535}, {65535.9L, 65535}, {65536.0L, 0},
               {70000.0L, 4464}, {150.9L, 150}, {-0.5L, 0}};
  for (const auto& c : cases) EXPECT_EQ(TruncToCount(c.Value), c.Count) << double(c.Value);
}

TEST(Real6Test, TruncationLeavesTheRunsEnvironmentAsItWas) {
  InitFloatEnvironment();
  // Out of the 32-bit range: the masked conversion raises "invalid", which
  // must not be left pending for the next operation under the run's word.
  EXPECT_EQ(TruncToCount(1e20L), 0);
  EXPECT_EQ(CurrentControlWord(), RunControlWord);
  volatile Extended a = 3, b = 4;
  EXPECT_EQ(a * b, 12.0L);
  CheckFloatFaults();
}

}  // namespace
