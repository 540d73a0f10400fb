// Real6 and its conversions: the storage format, the rounding of the
// narrowing, its range, and the truncation of sample sizes.
#include <gtest/gtest.h>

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
  const Extended halfway = 1 + Pow2(-40);
  const Narrowing cases[] = {
      {"one", 1, "810000000000"},
      {"one half", X(0.5), "800000000000"},
      {"minus two and a half", X(-2.5), "8200000000A0"},
      {"one hundred", 100, "870000000048"},
      {"the extended value nearest 0.1", ExtendedOf(0x3FFB, 0xCCCCCCCCCCCCCCCD), "7DCDCCCCCC4C"},
      {"1 + 2^-40, a tie, goes away from zero", halfway, "810100000000"},
      {"-(1 + 2^-40) likewise", -halfway, "810100000080"},
      {"just below the tie goes down", halfway - Pow2(-63), "810000000000"},
      {"2 - 2^-41 carries into the exponent", 2 - Pow2(-41), "820000000000"},
      {"2^-129 is below the range", Pow2(-129), "000000000000"},
      {"-2^-129 too, without its sign", -Pow2(-129), "000000000000"},
      {"2^-128 is the smallest value", Pow2(-128), "010000000000"},
      {"2^127 - 2^87 is the largest", Pow2(127) - Pow2(87), "FFFFFFFFFF7F"},
      {"negative zero", -Extended(0), "000000000000"},
      {"a denormal", ExtendedOf(0, 1), "000000000000"},
  };
  for (const Narrowing& c : cases) EXPECT_EQ(HexOf(Narrowed(c.Value)), c.Bytes) << c.What;
}

TEST(Real6Test, WidensExactly) {
  EXPECT_EQ(Real6ToExtended(Real6FromHex("810000000000")), 1);
  EXPECT_EQ(Real6ToExtended(Real6FromHex("8200000000A0")), X(-2.5));
  EXPECT_EQ(Real6ToExtended(Real6FromHex("FFFFFFFFFF7F")), Pow2(127) - Pow2(87));
  EXPECT_EQ(Real6ToExtended(Real6FromHex("010000000000")), Pow2(-128));
  // An exponent byte of 0 is zero whatever the other bytes hold, and it is
  // the positive zero.
  EXPECT_EQ(BitsText(Real6ToExtended(Real6FromHex("00FFFFFFFFFF"))), "0000:0000000000000000");
}

TEST(Real6Test, EveryNonZeroPatternSurvivesWideningAndNarrowing) {
  std::mt19937_64 random(20261222);
  for (int i = 0; i < 200000; ++i) {
    uint64_t bits = random();
    Real6 value{};
    for (int b = 0; b < 6; ++b) value.Bytes[size_t(b)] = uint8_t(bits >> (8 * b));
    if (value.Bytes[0] == 0) continue;
    ASSERT_EQ(HexOf(Narrowed(Real6ToExtended(value))), HexOf(value));
  }
}

TEST(Real6Test, RefusesWhatLiesAboveTheRange) {
  const Extended tooLarge[] = {
      Pow2(127),
      Pow2(127) - Pow2(86),  // rounds up past the largest value
      Infinity(),
      QuietNaN(),
  };
  for (Extended value : tooLarge) {
    // Nothing is stored: the slot keeps what it held.
    Real6 stored = Real6FromHex("7D CD CC CC CC 4C");
    EXPECT_FALSE(ExtendedToReal6(value, stored)) << BitsText(value);
    EXPECT_EQ(HexOf(stored), "7DCDCCCCCC4C") << BitsText(value);
  }
}

TEST(Real6Test, TruncatesSampleSizesToSixteenBits) {
  const struct {
    Extended Value;
    uint16_t Count;
  } cases[] = {{X(25.9), 25},        {X(0.99), 0},        {X(-1.5), 65535},    {X(65535.9), 65535},
               {X(65536.0), 0},      {X(70000.0), 4464},  {X(150.9), 150},     {X(-0.5), 0},
               {Pow2(31), 0},        {-Pow2(31), 0},      {QuietNaN(), 0},     {-Pow2(31) + 1, 1}};
  for (const auto& c : cases) EXPECT_EQ(TruncToCount(c.Value), c.Count) << BitsText(c.Value);
}

TEST(Real6Test, TruncationLeavesTheRunsEnvironmentAsItWas) {
  InitFloatEnvironment();
  // Out of the 32-bit range: the masked conversion raises "invalid", which
  // must not be left pending for the next operation under the run's word.
  EXPECT_EQ(TruncToCount(X(1e20)), 0);
  EXPECT_EQ(CurrentControlWord(), RunControlWord);
  StoredExtended a = Extended(3), b = Extended(4);
  EXPECT_EQ(a * b, 12);
  CheckFloatFaults();
}

TEST(Real6Test, TruncationKeepsTheFlagsRaisedBeforeItAndAddsNone) {
  InitFloatEnvironment();
  // A whole count, a fraction (inexact), beyond 32 bits and a NaN (invalid):
  // whatever the conversion itself raises, the section's flags stay those
  // of the division before it.
  const Extended sizes[] = {25, X(25.9), X(1e20), QuietNaN()};
  for (Extended size : sizes) {
    for (const bool divideFirst : {true, false}) {
      MaskedFloatSection section = EnterMaskedFloat();
      if (divideFirst) {
        StoredExtended one = Extended(1), zero = Extended(0);
        Extended quotient = one / zero;
        PinExtended(quotient);
      }
      const uint16_t count = TruncToCount(size);
      const uint8_t flags = MaskedFloatFlags();
      EXPECT_EQ(CurrentControlWord(), MaskedControlWord) << BitsText(size);
      LeaveMaskedFloat(section);
      EXPECT_EQ(count, size == 25 || size == X(25.9) ? 25 : 0) << BitsText(size);
      EXPECT_EQ(int(flags), divideFirst ? FloatZeroDivide : 0) << BitsText(size);
    }
  }
  EXPECT_EQ(CurrentControlWord(), RunControlWord);
  CheckFloatFaults();
}

}  // namespace
