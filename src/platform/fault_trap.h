// The trap of arithmetic faults: an unmasked x87 fault (or an integer
// division by zero) calls the handler, which ends the run and never returns.
#pragma once

#include <cstdint>

struct ArithmeticFault {
  bool IntegerDivision;  // an integer division, not the x87 unit
  uint16_t StatusWord;   // the unit's status and control words at the fault
  uint16_t ControlWord;
  uintptr_t Address;     // the faulting instruction
};

using FaultHandler = void (*)(const ArithmeticFault& fault);

// Installs the trap.  The handler runs with the unit's pending exception
// already cleared, so it may use the unit.
void InstallFaultTrap(FaultHandler handler);
