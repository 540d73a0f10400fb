// The floating-point environment of a run: the control word, which faults
// stop the run with which number, and that a fault stops it before anything
// further is stored.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>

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
  volatile Extended tiny = std::ldexp(1.0L, -16000);
  volatile Extended product = tiny * tiny;
  volatile Extended third = 1.0L / 3;
  CheckFloatFaults();
  EXPECT_EQ(product, 0.0L);
  EXPECT_GT(third, 0.333L);
}

TEST(FloatEnvTest, MaskedSectionsGiveTheDefaultResultsAndRestoreTheWord) {
  InitFloatEnvironment();
  MaskedFloatSection section = EnterMaskedFloat();
  volatile Extended zero = 0, one = 1;
  volatile Extended quotient = one / zero;
  LeaveMaskedFloat(section);
  EXPECT_TRUE(std::isinf(quotient));
  EXPECT_EQ(CurrentControlWord(), RunControlWord);
  CheckFloatFaults();
}

using FloatEnvDeathTest = ::testing::Test;

// Each fault in a child process: the operation, then a store of its result
// and a mark written after it, which must never appear.
void Fault(Extended (*operation)(Extended, Extended), Extended a, Extended b) {
  SetStopReporter(ReportToStandardError);
  InitFloatEnvironment();
  volatile Extended x = a, y = b;
  volatile Extended result = operation(x, y);
  ssize_t ignored = write(STDERR_FILENO, "stored after the fault", 22);
  (void)ignored;
  (void)result;
  _exit(0);
}

Extended Divide(Extended a, Extended b) { return a / b; }
Extended Multiply(Extended a, Extended b) { return a * b; }
Extended Root(Extended a, Extended) {
  asm("fsqrt" : "+t"(a));
  return a;
}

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
      {"overflow", Multiply, 1e4000L, 1e4000L, 205},
      {"square root of -1", Root, -1, 0, 207},
      {"an operation on a NaN", Multiply, std::numeric_limits<Extended>::signaling_NaN(), 1, 207},
  };
  for (const auto& c : cases) {
    // "stored after" must not appear: the pattern requires the report to be
    // the whole of what was written.
    EXPECT_EXIT(Fault(c.Operation, c.A, c.B), ::testing::ExitedWithCode(c.Number),
                "^" + ReportPattern(c.Number) + "\n$")
        << c.What;
  }
}

TEST(FloatEnvDeathTest, TheWindowedFormReportsFaultsWithoutALocation) {
  auto fault = [] {
    SetStopReporter(ReportToStandardError);
    InitFloatEnvironmentWindowed();
    volatile Extended zero = 0, one = 1;
    volatile Extended result = one / zero;
    (void)result;
    CheckFloatFaults();
    _exit(0);
  };
  EXPECT_EXIT(fault(), ::testing::ExitedWithCode(200), "Runtime error 200 at FFFF:FFFF\\.");
}

}  // namespace
