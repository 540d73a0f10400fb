// The floating-point environment on the x87 unit (see float_env.h).  Faults
// are trapped: the unit raises an unmasked fault at the next floating-point
// instruction after the faulting one, before that instruction runs, so no
// result of the faulting operation is ever stored.  The platform's trap hands
// the program's handler the unit's saved status and control words, from which
// the stop number comes, and the faulting instruction, which is the stop's
// place.
#include "pooling/float_env.h"

#include <cstdint>

#include "platform/fault_trap.h"

namespace {

void LoadControlWord(uint16_t word) { asm volatile("fldcw %0" ::"m"(word) : "memory"); }

}  // namespace

void InitFloatEnvironment() {
  asm volatile("fninit" ::: "memory");
  LoadControlWord(RunControlWord);
}

void TrapFloatFaults(FaultHandler handler) { InstallFaultTrap(handler); }

MaskedFloatSection EnterMaskedFloat() {
  MaskedFloatSection section;
  asm volatile("fnstcw %0" : "=m"(section.SavedControlWord)::"memory");
  // fldcw waits for the unit: a fault still pending traps here, before the
  // flags are cleared.
  LoadControlWord(MaskedControlWord);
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
  LoadControlWord(section.SavedControlWord);
}

CallerFloat EnterCallerFloat() {
  CallerFloat caller;
  // fnstenv masks every fault as it saves, so nothing of the caller's traps.
  asm volatile("fnstenv %0" : "=m"(caller.Saved)::"memory");
  asm volatile("fnclex" ::: "memory");
  LoadControlWord(MaskedControlWord);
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
