// The floating-point environment of a run: the control word, which faults
// stop the run with which number, and that a fault stops it before anything
// further is stored.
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

using FloatEnvDeathTest = ::testing::Test;

// Each fault in a child process: the operation, then a store of its result
// and a mark written after it, which must never appear.
void Fault(Extended (*operation)(Extended, Extended), Extended a, Extended b) {
  SetStopReporter(ReportToStandardError);
  InitFloatEnvironment();
  StoredExtended x = a, y = b;
  StoredExtended result = operation(x, y);
  WriteToStandardError("stored after the fault", 22);
  (void)result;
  std::_Exit(0);
}

Extended Divide(Extended a, Extended b) { return a / b; }
Extended Multiply(Extended a, Extended b) { return a * b; }
Extended Root(Extended a, Extended) { return Sqrt(a); }

TEST(FloatEnvDeathTest, StopsAtTheFaultingOperationWithItsNumber) {
  const struct {
    const char* What;
    Extended (*Operation)(Extended, Extended);
    Extended A, B;
    int Number;
  } cases[] = {
      {"1 / 0", Divide, 1, 0, 200},
      {"-5 / 0", Divide, -5, 0, 200},
      {"0 / 0", Divide, 0, 0, 207},
      {"overflow", Multiply, ExtendedOf(0x7F00, uint64_t(1) << 63), ExtendedOf(0x7F00, uint64_t(1) << 63), 205},
      {"square root of -1", Root, -1, 0, 207},
      {"an operation on a NaN", Multiply, SignallingNaN(), 1, 207},
  };
  for (const auto& c : cases) {
    // "stored after" must not appear: the pattern requires the report to be
    // the whole of what was written.
    EXPECT_EXIT(Fault(c.Operation, c.A, c.B), ::testing::ExitedWithCode(c.Number),
                "^" + ReportPattern(c.Number) + "\r?\n$")
        << c.What;
  }
}

TEST(FloatEnvDeathTest, TheWindowedFormReportsFaultsWithoutALocation) {
  auto fault = [] {
    SetStopReporter(ReportToStandardError);
    InitFloatEnvironmentWindowed();
    StoredExtended zero = Extended(0), one = Extended(1);
    StoredExtended result = one / zero;
    (void)result;
    CheckFloatFaults();
    std::_Exit(0);
  };
  EXPECT_EXIT(fault(), ::testing::ExitedWithCode(200), "Runtime error 200 at FFFF:FFFF\\.");
}

}  // namespace
