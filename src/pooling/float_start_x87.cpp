// The start of a run's floating-point environment on the x87 unit (see
// float_env.h): the control word and the fault trap.  Faults are trapped:
// the unit raises an unmasked fault at the next floating-point instruction
// after the faulting one, before that instruction runs, so no result of the
// faulting operation is ever stored.  The platform's trap hands
// over the unit's saved status and control words, from which the stop number
// comes, and the faulting instruction, which is the stop's place.
#include "pooling/float_env.h"

#include <cstdint>

#include "platform/fault_trap.h"
#include "pooling/x87_control.h"
#include "runtime/stop.h"

namespace {

bool FaultsUnlocated = false;

void OnFloatFault(const ArithmeticFault& fault) {
  int number = fault.IntegerDivision ? 200 : FloatFaultNumber(uint16_t(fault.StatusWord & ~fault.ControlWord & 0x3F));
  RunStopAt(number, FaultsUnlocated ? CodeLocation{0xFFFF, 0xFFFF} : LocationOfAddress(fault.Address));
}

}  // namespace

void InitFloatEnvironment() {
  asm volatile("fninit" ::: "memory");
  LoadX87ControlWord(RunControlWord);
  InstallFaultTrap(OnFloatFault);
}

void InitFloatEnvironmentWindowed() {
  FaultsUnlocated = true;
  InitFloatEnvironment();
}
