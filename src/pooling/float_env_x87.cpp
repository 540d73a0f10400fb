// The floating-point environment on the x87 unit (see float_env.h).  Faults
// are trapped: the unit raises an unmasked fault at the next floating-point
// instruction after the faulting one, before that instruction runs, so no
// result of the faulting operation is ever stored.  The handler takes the fault kind from
// the saved status word and the place from the unit's own pointer to the last
// instruction it executed, which is the faulting one.
#include "pooling/float_env.h"

#include <csignal>
#include <cstdint>
#include <ucontext.h>

#include "runtime/stop.h"

namespace {

bool FaultsUnlocated = false;

void LoadControlWord(uint16_t word) { asm volatile("fldcw %0" ::"m"(word) : "memory"); }

void OnFloatFault(int, siginfo_t* info, void* context) {
  auto* uc = static_cast<ucontext_t*>(context);
  int number;
  uintptr_t where;
  if (info->si_code == FPE_INTDIV || info->si_code == FPE_INTOVF) {
    number = 200;
    where = uintptr_t(uc->uc_mcontext.gregs[REG_RIP]);
  } else {
    const auto* fpu = uc->uc_mcontext.fpregs;
    number = FloatFaultNumber(uint16_t(fpu->swd & ~fpu->cwd & 0x3F));
    where = fpu->rip != 0 ? uintptr_t(fpu->rip) : uintptr_t(uc->uc_mcontext.gregs[REG_RIP]);
  }
  RunStopAt(number, FaultsUnlocated ? CodeLocation{0xFFFF, 0xFFFF} : LocationOfAddress(where));
}

void InstallFaultHandler() {
  struct sigaction sa = {};
  sa.sa_sigaction = OnFloatFault;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_SIGINFO;
  sigaction(SIGFPE, &sa, nullptr);
}

}  // namespace

void InitFloatEnvironment() {
  asm volatile("fninit" ::: "memory");
  LoadControlWord(RunControlWord);
  InstallFaultHandler();
}

void InitFloatEnvironmentWindowed() {
  FaultsUnlocated = true;
  InitFloatEnvironment();
}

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

uint16_t CurrentControlWord() {
  uint16_t word;
  asm volatile("fnstcw %0" : "=m"(word)::"memory");
  return word & DefinedControlBits;
}
