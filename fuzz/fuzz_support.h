// What the fuzz targets share: the floating-point environment of a run, the
// way back to the target from a run-time stop or a short-file report, and the
// checks that a case left the x87 unit as a run expects to find it.
//
// A run-time stop (RunStop, RunStopAt) is an expected outcome of a case, not a
// crash: the stop reporter installed here jumps back into RunGuarded instead
// of letting the process end.  The code on those paths holds only trivially
// destructible state, so nothing is left behind by the jump.  A stop that
// comes from the fault handler (an unmasked x87 fault, SIGFPE) is a finding:
// the text conversions run masked sections of their own and must never fault.
#pragma once

#include <cstddef>
#include <cstdint>

#include "pooling/extended.h"
#include "pooling/real6.h"

// Once per process, at the first case: the run's floating-point environment
// (InitFloatEnvironment) and the stop reporter that jumps back.
void InitFuzzTarget();

// Runs body(context).  True when it returned; false when a run-time stop or
// LeaveGuardedCall jumped back out of it.
bool RunGuarded(void (*body)(void* context), void* context);

// ExtendedToReal6(value) under RunGuarded: true with *result set when it
// returned, false when it stopped (LastStopNumber tells with what).
bool NarrowGuarded(Extended value, Real6* result);

// Jumps back out of the body that RunGuarded is running; for the handlers of
// the code under test that must not return.
[[noreturn]] void LeaveGuardedCall();

// The error number of the run-time stop that ended the last guarded call, or
// 0 when it returned or was left by LeaveGuardedCall.
int LastStopNumber();

// Writes "fuzz: " and the message to standard error and aborts, so that
// libFuzzer keeps the case as a crash.
[[noreturn]] __attribute__((format(printf, 1, 2))) void FuzzFailure(const char* format, ...);

// Aborts unless the unit is as a run keeps it between operations: the run's
// control word loaded, no unmasked fault flag pending, the register stack
// empty.  where names the step just finished.
void CheckFloatUnitClean(const char* where);

// "SSSS:SSSSSSSSSSSSSSSS", the bit image of an extended value, for messages
// (formatting the value itself would run x87 code on a NaN).
struct BitImage {
  char Text[24];
};
BitImage BitImageOf(Extended value);
