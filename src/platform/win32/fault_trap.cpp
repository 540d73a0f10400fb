// The fault trap on Windows (see fault_trap.h): a vectored exception handler
// takes the x87 unit's faults and the integer division by zero.  Unlike a
// signal handler on POSIX, it runs with the unit's exception still pending,
// so it clears it (fnclex) before anything else can use the unit.  The
// faulting instruction is the unit's own pointer to the last instruction it
// executed, kept in the saved context.
#include "platform/fault_trap.h"

#include <windows.h>

namespace {

FaultHandler Handler = nullptr;

LONG CALLBACK OnException(EXCEPTION_POINTERS* info) {
  asm volatile("fnclex" ::: "memory");
  const DWORD code = info->ExceptionRecord->ExceptionCode;
  const CONTEXT* context = info->ContextRecord;
  ArithmeticFault fault{};
  switch (code) {
    case EXCEPTION_FLT_DIVIDE_BY_ZERO:
    case EXCEPTION_FLT_INVALID_OPERATION:
    case EXCEPTION_FLT_OVERFLOW:
    case EXCEPTION_FLT_UNDERFLOW:
    case EXCEPTION_FLT_INEXACT_RESULT:
    case EXCEPTION_FLT_DENORMAL_OPERAND:
    case EXCEPTION_FLT_STACK_CHECK: {
      const XMM_SAVE_AREA32& unit = context->FltSave;
      fault.StatusWord = unit.StatusWord;
      fault.ControlWord = unit.ControlWord;
      // The 64-bit form of the saved area holds the instruction pointer in
      // the offset, selector and reserved fields together.
      uint64_t pointer = uint64_t(unit.ErrorOffset) | (uint64_t(unit.ErrorSelector) << 32) |
                         (uint64_t(unit.Reserved1) << 48);
      fault.Address = pointer != 0 ? uintptr_t(pointer) : uintptr_t(context->Rip);
      break;
    }
    case EXCEPTION_INT_DIVIDE_BY_ZERO:
    case EXCEPTION_INT_OVERFLOW:
      fault.IntegerDivision = true;
      fault.Address = uintptr_t(context->Rip);
      break;
    default:
      return EXCEPTION_CONTINUE_SEARCH;
  }
  if (Handler == nullptr) return EXCEPTION_CONTINUE_SEARCH;
  Handler(fault);
  return EXCEPTION_CONTINUE_SEARCH;
}

}  // namespace

void InstallFaultTrap(FaultHandler handler) {
  // The system's handler is added with the first one the program gives.
  if (Handler == nullptr) AddVectoredExceptionHandler(1, OnException);
  Handler = handler;
}
