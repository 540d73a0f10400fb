// The fault trap on POSIX (see fault_trap.h).  The x87 unit raises an
// unmasked fault at the next floating-point instruction after the faulting
// one, before that instruction runs, and the system reports it as SIGFPE.
// The kernel gives the handler a clean unit, with the one of the fault saved
// in the signal's context: its status and control words, and its own
// pointer to the last instruction it executed, which is the faulting one.
#include "platform/fault_trap.h"

#include <csignal>
#include <ucontext.h>

namespace {

FaultHandler Handler = nullptr;

void OnFloatFault(int, siginfo_t* info, void* context) {
  auto* uc = static_cast<ucontext_t*>(context);
  ArithmeticFault fault{};
  if (info->si_code == FPE_INTDIV || info->si_code == FPE_INTOVF) {
    fault.IntegerDivision = true;
    fault.Address = uintptr_t(uc->uc_mcontext.gregs[REG_RIP]);
  } else {
    const auto* fpu = uc->uc_mcontext.fpregs;
    fault.StatusWord = fpu->swd;
    fault.ControlWord = fpu->cwd;
    fault.Address = fpu->rip != 0 ? uintptr_t(fpu->rip) : uintptr_t(uc->uc_mcontext.gregs[REG_RIP]);
  }
  Handler(fault);
}

}  // namespace

void InstallFaultTrap(FaultHandler handler) {
  Handler = handler;
  struct sigaction sa = {};
  sa.sa_sigaction = OnFloatFault;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_SIGINFO;
  sigaction(SIGFPE, &sa, nullptr);
}
