// The floating-point environment of the software backend (see float_env.h):
// the control word and the sticky flags are kept in SoftFloat, and every
// operation checks its own faults (extended_software.h), so nothing traps.
// The run's start-up, which installs the stop, is float_start_software.cpp.
#include "pooling/float_env.h"

#include <cstring>

void InitFloatEnvironment() {
  SoftFloat.Flags = 0;
  SoftFloat.Masked = false;
}

void TrapFloatFaults(FaultHandler handler) { SoftFloat.Trap = handler; }

MaskedFloatSection EnterMaskedFloat() {
  MaskedFloatSection section{CurrentControlWord()};
  SoftFloat.Masked = true;
  SoftFloat.Flags = 0;
  return section;
}

uint8_t MaskedFloatFlags() { return SoftFloat.Flags; }

void LeaveMaskedFloat(MaskedFloatSection section) {
  SoftFloat.Flags = 0;
  SoftFloat.Masked = (section.SavedControlWord & FloatRunFaults) == FloatRunFaults;
}

uint16_t CurrentControlWord() { return SoftFloat.Masked ? MaskedControlWord : RunControlWord; }

CallerFloat EnterCallerFloat() {
  static_assert(sizeof(SoftFloatState) <= sizeof(CallerFloat::Saved));
  CallerFloat caller;
  memcpy(caller.Saved, &SoftFloat, sizeof(SoftFloatState));
  SoftFloat.Flags = 0;
  SoftFloat.Masked = true;
  return caller;
}

void LeaveCallerFloat(const CallerFloat& caller) { memcpy(&SoftFloat, caller.Saved, sizeof(SoftFloatState)); }
