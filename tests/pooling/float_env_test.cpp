// The floating-point environment of a run: the control word, which faults
// give which stop number, and the masked sections (the stop at a fault
// itself is the programs', tests/stop/fault_stop_test.cpp).
#include <gtest/gtest.h>

#include <cstdlib>

#include "pooling/float_env.h"
#include "test_support.h"

namespace {

TEST(FloatEnvTest, ChoosesTheStopNumberByPrecedence) {
  const struct {
    uint16_t Raised;
    int Number;
  } cases[] = {
      {0x01, 207},         // invalid operation
      {0x04, 200},         // division by zero
      {0x08, 205},         // overflow
      {0x10, 206},         // underflow
      {0x02, 207},         // denormal operand: any other fault
      {0x20, 207},         // precision: any other fault
      {0x01 | 0x04, 207},  // invalid decides before division by zero ...
      {0x01 | 0x08, 207},  // ... and overflow
      {0x04 | 0x08, 200},  // division by zero before overflow
      {0x08 | 0x10, 205},  // overflow before underflow
      {0x08 | 0x20, 205},  // an overflow is also inexact
  };
  for (const auto& c : cases) EXPECT_EQ(FloatFaultNumber(c.Raised), c.Number) << std::hex << c.Raised;
}

TEST(FloatEnvTest, LoadsTheRunsControlWordAndMasksTheRest) {
  InitFloatEnvironment();
  EXPECT_EQ(CurrentControlWord(), 0x1332);
  // Underflow and inexact results are masked: the unit's defaults, no stop.
  StoredExtended tiny = Pow2(-16000);
  StoredExtended product = tiny * tiny;
  StoredExtended third = Extended(1) / 3;
  CheckFloatFaults();
  EXPECT_EQ(BitsText(product), "0000:0000000000000000");
  EXPECT_EQ(BitsText(third), "3FFD:AAAAAAAAAAAAAAAB");
}

TEST(FloatEnvTest, MaskedSectionsGiveTheDefaultResultsAndTheirFlags) {
  InitFloatEnvironment();
  const Extended huge = ExtendedOf(0x7F00, uint64_t(1) << 63);
  const struct {
    const char* What;
    Extended A, B;
    Extended (*Operation)(Extended, Extended);
    const char* Result;
    uint8_t Flags;
  } cases[] = {
      {"1 / 0", 1, 0, [](Extended a, Extended b) { return a / b; }, "7FFF:8000000000000000", FloatZeroDivide},
      {"0 / 0", 0, 0, [](Extended a, Extended b) { return a / b; }, "FFFF:C000000000000000", FloatInvalid},
      {"overflow", huge, huge, [](Extended a, Extended b) { return a * b; }, "7FFF:8000000000000000",
       FloatOverflow | FloatInexact},
      {"square root of -1", -1, 0, [](Extended a, Extended) { return Sqrt(a); }, "FFFF:C000000000000000",
       FloatInvalid},
      {"1 / 3", 1, 3, [](Extended a, Extended b) { return a / b; }, "3FFD:AAAAAAAAAAAAAAAB", FloatInexact},
      {"an exact sum", 1, 2, [](Extended a, Extended b) { return a + b; }, "4000:C000000000000000", 0},
      // An ordered compare is invalid on any NaN, an equality only on a
      // signalling one.
      {"NaN < 1", QuietNaN(), 1, [](Extended a, Extended b) { return Extended(a < b); }, "0000:0000000000000000",
       FloatInvalid},
      {"NaN == 1", QuietNaN(), 1, [](Extended a, Extended b) { return Extended(a == b); }, "0000:0000000000000000",
       0},
      {"signalling NaN != 1", SignallingNaN(), 1, [](Extended a, Extended b) { return Extended(a != b); },
       "3FFF:8000000000000000", FloatInvalid},
  };
  for (const auto& c : cases) {
    // An inexact result before the section does not count in it.
    StoredExtended before = Extended(2) / 3;
    (void)before;
    MaskedFloatSection section = EnterMaskedFloat();
    EXPECT_EQ(CurrentControlWord(), MaskedControlWord);
    Extended result = c.Operation(c.A, c.B);
    PinExtended(result);
    const uint8_t flags = MaskedFloatFlags();
    LeaveMaskedFloat(section);
    EXPECT_EQ(BitsText(result), c.Result) << c.What;
    EXPECT_EQ(flags, c.Flags) << c.What;
    EXPECT_EQ(CurrentControlWord(), RunControlWord);
    CheckFloatFaults();
  }
}

}  // namespace
