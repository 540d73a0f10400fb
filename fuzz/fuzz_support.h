// What the fuzz targets share: the floating-point environment of a run, and
// the checks that a case left the x87 unit as a run expects to find it.
//
// The stages give back their stops (106, 205, a short file) as outcomes,
// which the targets judge; no trap of arithmetic faults is installed, so an
// unmasked x87 fault (SIGFPE) ends the process and is a finding: the text
// conversions run masked sections of their own and must never fault.
#pragma once

#include <cstddef>
#include <cstdint>

#include "pooling/extended.h"
#include "pooling/real6.h"

// Once per process, at the first case: the run's floating-point environment
// (InitFloatEnvironment).
void InitFuzzTarget();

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
