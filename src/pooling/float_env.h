// The floating-point environment of a run: the control word, the trap that
// an unmasked fault reaches, and masked sections.
// One interface for both backends of Extended (see pooling/extended.h): the
// x87 backend loads the word into the unit and traps faults; the software
// backend keeps the same word and the sticky flags beside its arithmetic and
// checks them after every operation.
#pragma once

#include <cstdint>

#include "platform/fault_trap.h"
#include "pooling/extended.h"

// The control word of a run: 64-bit precision, rounding to nearest with ties
// to even, affine infinity; underflow, inexact and denormal-operand masked;
// invalid operation, division by zero and overflow unmasked.
constexpr uint16_t RunControlWord = 0x1332;

// The same with every fault masked, for the text conversions, which look at
// the unit's default results themselves.
constexpr uint16_t MaskedControlWord = 0x133F;

// Resets the unit (or its model) and loads RunControlWord.  Called once at a
// program's start-up, before any floating-point operation.
void InitFloatEnvironment();

// Sends every unmasked fault to handler, which must not return: the
// program's stop at the faulting operation.  Installed by a program's
// start-up alone (a library's calls run inside EnterCallerFloat, where no
// fault is unmasked).  On the unit it is the platform's trap
// (platform/fault_trap.h); the software model calls it from the faulting
// operation, with the flags raised as the status word.
void TrapFloatFaults(FaultHandler handler);

// The stop number for the unmasked faults raised by one operation, given as
// the exception bits of the status word (FloatInvalid ... FloatInexact):
// invalid decides before division by zero, overflow and underflow, in that
// order.
int FloatFaultNumber(uint16_t raisedExceptions);

// Makes sure every earlier operation has been checked for a pending fault, so
// that a stage never hands on a result whose fault is still waiting.  (The
// software backend has checked each operation already.)
#if defined(BIMIX_EXTENDED_SOFTWARE)
inline void CheckFloatFaults() {}
#else
inline void CheckFloatFaults() { asm volatile("fwait" ::: "memory"); }
#endif

// A masked section: every fault is masked between Enter and Leave, and an
// operation that would stop the run gives the unit's default result instead
// (the default NaN FFFF:C000000000000000, an infinity, the integer indefinite)
// and raises its sticky flag.  The contract, the same for both backends:
//   - EnterMaskedFloat first lets any fault still pending from before stop
//     the run, then clears the sticky flags: the section starts with none.
//   - MaskedFloatFlags gives the flags raised in the section so far
//     (FloatInvalid, FloatDenormal, FloatZeroDivide, FloatOverflow,
//     FloatUnderflow, FloatInexact), sticky: a flag once raised stays raised
//     until the section ends.  Pin the values whose operations must count
//     (PinExtended) before reading them, or the compiler may compute them
//     later.  Callable only inside a section.
//   - LeaveMaskedFloat clears the flags raised in the section and reloads the
//     control word in force before it; nothing raised in a section ever
//     stops the run afterwards.  Results of the section are plain values:
//     using one later (a NaN, an infinity) faults as any operand would.
//   - Sections do not nest.
struct MaskedFloatSection {
  uint16_t SavedControlWord;
};
MaskedFloatSection EnterMaskedFloat();
uint8_t MaskedFloatFlags();
void LeaveMaskedFloat(MaskedFloatSection section);

// A call from another program (the library): the caller's whole environment
// (control word, sticky flags) is saved, MaskedControlWord is loaded with no
// flag raised, and LeaveCallerFloat gives the caller back exactly what it
// had.  Nothing in between ever stops the process: the faults of the rules
// are found through the masked flags, at the step where a run would stop.
struct CallerFloat {
  uint32_t Saved[7];  // the unit's environment, or the software state
};
CallerFloat EnterCallerFloat();
void LeaveCallerFloat(const CallerFloat& caller);

// The bits of the control word that mean something (the unit reads back its
// reserved bit 6 as set).
constexpr uint16_t DefinedControlBits = 0x1F3F;

// The defined bits of the control word in force (the software backend keeps
// the word that the unit would hold).
uint16_t CurrentControlWord();
