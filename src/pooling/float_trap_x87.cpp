// The trap of the run's faults on the x87 unit (see float_env.h): the unit
// raises an unmasked fault at the next floating-point instruction after the
// faulting one, before that instruction runs, so no result of the faulting
// operation is ever stored.  The platform's trap hands the program's handler
// the unit's saved status and control words, from which the stop number
// comes, and the faulting instruction, which is the stop's place.  Only a
// program's start-up calls it.
#include "platform/fault_trap.h"
#include "pooling/float_env.h"

void TrapFloatFaults(FaultHandler handler) { InstallFaultTrap(handler); }
