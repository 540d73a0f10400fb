// The floating-point environment of a run: the x87 control word, the handler
// that turns an unmasked fault into the numbered run-time stop, and masked
// sections for the conversions between text and numbers.
#pragma once

#include <cstdint>

// The control word of a run: 64-bit precision, rounding to nearest with ties
// to even, affine infinity; underflow, inexact and denormal-operand masked;
// invalid operation, division by zero and overflow unmasked.
constexpr uint16_t RunControlWord = 0x1332;

// The same with every fault masked, for the text conversions, which look at
// the unit's default results themselves.
constexpr uint16_t MaskedControlWord = 0x133F;

// Resets the unit, loads RunControlWord and installs the fault handler; the
// stop report names the faulting instruction.  Called once at start-up,
// before any floating-point operation.
void InitFloatEnvironment();

// The windowed program's form: the same environment, but a fault is reported
// without a location (FFFF:FFFF).
void InitFloatEnvironmentWindowed();

// The stop number for the unmasked faults raised by one operation, given as
// the exception bits of the status word (invalid 0x01, denormal 0x02, zero
// divide 0x04, overflow 0x08, underflow 0x10, precision 0x20): invalid decides
// before division by zero, overflow and underflow, in that order.
int FloatFaultNumber(uint16_t raisedExceptions);

// Makes sure every earlier operation has been checked for a pending fault, so
// that a stage never hands on a result whose fault is still waiting.
inline void CheckFloatFaults() { asm volatile("fwait" ::: "memory"); }

// A section in which every fault is masked.  Leave clears the flags raised in
// it and reloads the control word in force before it.
struct MaskedFloatSection {
  uint16_t SavedControlWord;
};
MaskedFloatSection EnterMaskedFloat();
void LeaveMaskedFloat(MaskedFloatSection section);

// The bits of the control word that mean something (the unit reads back its
// reserved bit 6 as set).
constexpr uint16_t DefinedControlBits = 0x1F3F;

// The defined bits of the control word in force.
uint16_t CurrentControlWord();
