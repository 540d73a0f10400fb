// Extended: the 80-bit extended format in which all the arithmetic of this
// tool runs (a sign, a 15-bit exponent with bias 16383, a 64-bit significand
// with an explicit integer bit), rounded to nearest with ties to even at full
// 64-bit precision, with the faults and flags of the x87 unit.
//
// One value type for every processor, with two backends chosen when the build
// is configured (BIMIX_EXTENDED):
//   x87       a thin wrapper over the unit's own long double (x86-64 only);
//             an unmasked fault traps at the faulting instruction
//   software  integer arithmetic that does bit for bit what the unit does;
//             every operation checks the flags it raised and stops the run
//             with the fault's number before its result is stored
//
// What both backends give (the rules are written against this alone):
//   Extended(int)                 exact; implicit, so `x * 10`, `F > 0` read
//   a + b, a - b, a * b, a / b    one rounded operation each
//   -a                            the sign flipped, exact, never a fault
//   a < b, <=, >, >=              ordered compares: invalid on any NaN
//   a == b, !=                    invalid only on a signalling NaN
//   Sqrt(a), RoundToInteger(a)    correctly rounded root; to nearest integer
//   ExtendedFromUint64(u)         exact (every 64-bit integer fits)
//   ExtendedFromDouble(d)         exact widening of an IEEE double
//   TruncToUint64(a)              truncation of a value in [0, 2^64)
//   TruncToInt32(a)               truncation with every fault masked: out of
//                                 range or NaN gives 0x80000000; raises no
//                                 flag and keeps those raised before it
//   BitsOf(a), ExtendedFromBits   the value's bits (see ExtendedBits)
//   StoredExtended                a step's result held in memory (below)
//   PinExtended(a)                a barrier for the compiler (below)
// Faults, flags and the masked sections are in pooling/float_env.h.
#pragma once

#include <cstdint>

// The two parts of an extended value: its bytes in memory on the x87 unit.
struct ExtendedBits {
  uint64_t Significand;  // bit 63 is the integer bit
  uint16_t SignExponent; // bit 15 the sign, bits 14-0 the biased exponent
};

// The exception flags of one operation, as the x87 status word holds them.
constexpr uint8_t FloatInvalid = 0x01;
constexpr uint8_t FloatDenormal = 0x02;
constexpr uint8_t FloatZeroDivide = 0x04;
constexpr uint8_t FloatOverflow = 0x08;
constexpr uint8_t FloatUnderflow = 0x10;
constexpr uint8_t FloatInexact = 0x20;
// The faults that stop a run; the other three are masked.
constexpr uint8_t FloatRunFaults = FloatInvalid | FloatZeroDivide | FloatOverflow;

#if defined(BIMIX_EXTENDED_SOFTWARE)
#include "pooling/extended_software.h"
#else
#include "pooling/extended_x87.h"
#endif

// StoredExtended: the result of one step of a computation, stored when set
// and loaded again at each use.  The steps of a rule then run in the order
// written and each is finished before the next begins, so that of two steps
// that could fault the first one stops the run (on the x87 the pending fault
// is raised at the store).
//
// PinExtended(value): makes the compiler treat value as computed at this
// point: nothing that produced it is moved below, nothing that uses it above.
// Used around the changes of the control word, which the compiler does not
// see, and before the flags of a masked section are read.
