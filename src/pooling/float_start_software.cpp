// The start of a run's floating-point environment in the software backend
// (see float_env.h): the flags cleared, the faults unmasked, and the stop at
// an unmasked fault installed, as the x87 unit's trap is installed.
#include "pooling/float_env.h"

#include "runtime/stop.h"

namespace {

[[noreturn]] void StopRunForFault(int number, uintptr_t place) {
  RunStopAt(number, SoftFloat.Unlocated ? CodeLocation{0xFFFF, 0xFFFF} : LocationOfAddress(place));
}

}  // namespace

void InitFloatEnvironment() { SoftFloat = SoftFloatState{0, false, false, StopRunForFault}; }

void InitFloatEnvironmentWindowed() { SoftFloat = SoftFloatState{0, false, true, StopRunForFault}; }
