// The programs' stop at an arithmetic fault (see fault_stop.h): the number of
// the fault (an integer division by zero is 200; the unit's unmasked flags
// decide the rest, invalid first), the place, the run-time stop report.
#include "stop/fault_stop.h"

#include "platform/fault_trap.h"
#include "pooling/float_env.h"
#include "stop/stop.h"

namespace {

int FaultNumber(const ArithmeticFault& fault) {
  if (fault.IntegerDivision) return 200;
  return FloatFaultNumber(uint16_t(fault.StatusWord & ~fault.ControlWord & 0x3F));
}

void StopAtOperation(const ArithmeticFault& fault) { RunStopAt(FaultNumber(fault), LocationOfAddress(fault.Address)); }

void StopUnlocated(const ArithmeticFault& fault) { RunStopAt(FaultNumber(fault), CodeLocation{0xFFFF, 0xFFFF}); }

}  // namespace

void StopOnFloatFaults(FaultPlace place) {
  TrapFloatFaults(place == FaultPlace::AtOperation ? StopAtOperation : StopUnlocated);
}
