// The programs' stop at an arithmetic fault: at the faulting operation, with
// its number, nothing stored after it; the windowed form without a location.
#include <gtest/gtest.h>

#include <cstdlib>

#include "pooling/extended.h"
#include "pooling/float_env.h"
#include "stop/fault_stop.h"
#include "stop/stop.h"
#include "test_support.h"

namespace {

using FaultStopDeathTest = ::testing::Test;

// Each fault in a child process: the operation, then a store of its result
// and a mark written after it, which must never appear.
void Fault(Extended (*operation)(Extended, Extended), Extended a, Extended b) {
  SetStopReporter(ReportToStandardError);
  InitFloatEnvironment();
  StopOnFloatFaults(FaultPlace::AtOperation);
  StoredExtended x = a, y = b;
  StoredExtended result = operation(x, y);
  WriteToStandardError("stored after the fault", 22);
  (void)result;
  std::_Exit(0);
}

Extended Divide(Extended a, Extended b) { return a / b; }
Extended Multiply(Extended a, Extended b) { return a * b; }
Extended Root(Extended a, Extended) { return Sqrt(a); }

TEST(FaultStopDeathTest, StopsAtTheFaultingOperationWithItsNumber) {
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

TEST(FaultStopDeathTest, TheWindowedFormReportsFaultsWithoutALocation) {
  auto fault = [] {
    SetStopReporter(ReportToStandardError);
    InitFloatEnvironment();
    StopOnFloatFaults(FaultPlace::Unlocated);
    StoredExtended zero = Extended(0), one = Extended(1);
    StoredExtended result = one / zero;
    (void)result;
    CheckFloatFaults();
    std::_Exit(0);
  };
  EXPECT_EXIT(fault(), ::testing::ExitedWithCode(200), "Runtime error 200 at FFFF:FFFF\\.");
}

}  // namespace
