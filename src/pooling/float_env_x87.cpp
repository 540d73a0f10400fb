// The floating-point environment on the x87 unit (see float_env.h): the
// run's control word, the masked sections, the caller's environment saved
// and given back.  The trap of the run's faults is float_trap_x87.cpp, apart,
// so that a library that links these installs no handler.
#include "pooling/float_env.h"

#include <cstdint>

#include "pooling/x87_control.h"

void InitFloatEnvironment() {
  asm volatile("fninit" ::: "memory");
  LoadX87ControlWord(RunControlWord);
}

MaskedFloatSection EnterMaskedFloat() {
  MaskedFloatSection section;
  asm volatile("fnstcw %0" : "=m"(section.SavedControlWord)::"memory");
  // fldcw waits for the unit: a fault still pending traps here, before the
  // flags are cleared.
  LoadX87ControlWord(MaskedControlWord);
  asm volatile("fnclex" ::: "memory");
  return section;
}

uint8_t MaskedFloatFlags() {
  uint16_t status;
  asm volatile("fnstsw %0" : "=am"(status)::"memory");
  return uint8_t(status & 0x3F);
}

void LeaveMaskedFloat(MaskedFloatSection section) {
  asm volatile("fnclex" ::: "memory");
  LoadX87ControlWord(section.SavedControlWord);
}

CallerFloat EnterCallerFloat() {
  CallerFloat caller;
  // fnstenv masks every fault as it saves, so nothing of the caller's traps.
  asm volatile("fnstenv %0" : "=m"(caller.Saved)::"memory");
  asm volatile("fnclex" ::: "memory");
  LoadX87ControlWord(MaskedControlWord);
  return caller;
}

void LeaveCallerFloat(const CallerFloat& caller) {
  asm volatile("fnclex\n\tfldenv %0" ::"m"(caller.Saved) : "memory");
}

uint16_t CurrentControlWord() {
  uint16_t word;
  asm volatile("fnstcw %0" : "=m"(word)::"memory");
  return word & DefinedControlBits;
}
