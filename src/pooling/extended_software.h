// The software backend of Extended (see extended.h): the 80-bit format in
// integer arithmetic, doing bit for bit what the x87 unit does under the
// run's control word (64-bit precision, rounding to nearest with ties to
// even): the same results for every operand, denormals, infinities and NaNs
// included, and every other 80-bit encoding too (pseudo-denormals,
// unnormals, pseudo-infinities and pseudo-NaNs, which no operation
// produces), and the same six sticky flags.  Included through
// pooling/extended.h only.
//
// Every operation raises its flags into the model of the unit's status word;
// one that raises invalid, division by zero or overflow outside a masked
// section is a fault, handed to the trap that the program installed
// (TrapFloatFaults, float_env.h) before its result is stored anywhere, as
// the unit's trap takes it.
#pragma once

#include <bit>
#include <cstdint>

#include "platform/fault_trap.h"

// The model of the unit's state: the sticky flags, the fault masks and the
// trap, one for each thread, as each thread has its own unit.  A thread
// starts with every fault masked, as a library's caller finds the unit; a
// program's start-up unmasks the run's faults (InitFloatEnvironment) and
// installs its trap.  An unmasked fault without a trap is a fault of the
// program, thrown as std::logic_error (a library's entry points catch it).
struct SoftFloatState {
  uint8_t Flags;        // the sticky exception flags (FloatInvalid ...)
  bool Masked;          // every fault masked: no operation faults
  FaultHandler Trap;    // where an unmasked fault goes (the program's stop)
};
extern thread_local SoftFloatState SoftFloat;

namespace soft_extended {

constexpr uint64_t IntegerBit = uint64_t(1) << 63;
constexpr int ExponentBias = 16383;

// The exact image of an integer of magnitude below 2^64.
constexpr ExtendedBits FromMagnitude(bool negative, uint64_t magnitude) {
  if (magnitude == 0) return ExtendedBits{0, 0};
  const int shift = std::countl_zero(magnitude);
  return ExtendedBits{magnitude << shift, uint16_t((negative ? 0x8000 : 0) | (ExponentBias + 63 - shift))};
}

// One operation's result and the flags it raised, in 16 bytes (two
// registers).
struct Result {
  constexpr Result(ExtendedBits value, uint8_t flags)
      : Significand(value.Significand), SignExponent(value.SignExponent), Flags(flags) {}
  constexpr ExtendedBits Value() const { return ExtendedBits{Significand, SignExponent}; }
  uint64_t Significand;
  uint16_t SignExponent;
  uint8_t Flags;
};

Result Add(ExtendedBits a, ExtendedBits b);
Result Subtract(ExtendedBits a, ExtendedBits b);
Result Multiply(ExtendedBits a, ExtendedBits b);
Result Divide(ExtendedBits a, ExtendedBits b);
Result SquareRoot(ExtendedBits a);
Result RoundToInteger(ExtendedBits a);  // to nearest, ties to even

// A compare: ordered ones (<, <=, >, >=) raise invalid on any NaN, the
// others (==, !=) only on a signalling NaN; both raise denormal for a
// denormal operand when no NaN is involved.
enum class Order : uint8_t { Less, Equal, Greater, Unordered };
struct Comparison {
  Order Relation;
  uint8_t Flags;
};
Comparison Compare(ExtendedBits a, ExtendedBits b, bool ordered);

// Truncation toward zero to a signed 32-bit integer: a NaN, an infinity or a
// value out of range gives 0x80000000 and invalid; a dropped fraction
// inexact.
struct Integer32 {
  int32_t Value;
  uint8_t Flags;
};
Integer32 TruncToInt32(ExtendedBits a);

// Truncation of a value in [0, 2^64); no flags.
uint64_t TruncToUint64(ExtendedBits a);

// The exact widening of a double (a signalling NaN comes back quieted, as
// the unit loads it).
ExtendedBits FromDouble(double value);

// Records flags in the state; traps when they hold a run fault and nothing
// masks it.  The operations are inlined, so the trap, which is handed the
// place it was called from, is handed the place of the faulting operation.
[[noreturn]] void TrapFault(uint8_t flags);
[[gnu::always_inline]] inline void Raise(uint8_t flags) {
  if (flags == 0) return;
  SoftFloat.Flags |= flags;
  if ((flags & FloatRunFaults) != 0 && !SoftFloat.Masked) [[unlikely]]
    TrapFault(flags);
}

}  // namespace soft_extended

class Extended {
 public:
  Extended() = default;
  constexpr Extended(int value)
      : Bits(soft_extended::FromMagnitude(value < 0, value < 0 ? 0 - uint64_t(int64_t(value)) : uint64_t(value))) {}
  // A floating-point value would reach the int constructor truncated (4e-11L
  // as 0): values of other formats come in through ExtendedFromDouble or a
  // bit image, never through a conversion.
  Extended(float) = delete;
  Extended(double) = delete;
  Extended(long double) = delete;

  static constexpr Extended OfBits(ExtendedBits bits) {
    Extended result;
    result.Bits = bits;
    return result;
  }
  constexpr ExtendedBits Image() const { return Bits; }

 private:
  ExtendedBits Bits;
};

namespace soft_extended {
[[gnu::always_inline]] inline Extended Checked(Result result) {
  Raise(result.Flags);
  return Extended::OfBits(result.Value());
}
[[gnu::always_inline]] inline Order Checked(Comparison comparison) {
  Raise(comparison.Flags);
  return comparison.Relation;
}
}  // namespace soft_extended

[[gnu::always_inline]] inline Extended operator+(Extended a, Extended b) {
  return soft_extended::Checked(soft_extended::Add(a.Image(), b.Image()));
}
[[gnu::always_inline]] inline Extended operator-(Extended a, Extended b) {
  return soft_extended::Checked(soft_extended::Subtract(a.Image(), b.Image()));
}
[[gnu::always_inline]] inline Extended operator*(Extended a, Extended b) {
  return soft_extended::Checked(soft_extended::Multiply(a.Image(), b.Image()));
}
[[gnu::always_inline]] inline Extended operator/(Extended a, Extended b) {
  return soft_extended::Checked(soft_extended::Divide(a.Image(), b.Image()));
}
constexpr Extended operator-(Extended a) {
  ExtendedBits bits = a.Image();
  bits.SignExponent ^= 0x8000;
  return Extended::OfBits(bits);
}

[[gnu::always_inline]] inline bool operator<(Extended a, Extended b) {
  return soft_extended::Checked(soft_extended::Compare(a.Image(), b.Image(), true)) == soft_extended::Order::Less;
}
[[gnu::always_inline]] inline bool operator>(Extended a, Extended b) {
  return soft_extended::Checked(soft_extended::Compare(a.Image(), b.Image(), true)) ==
         soft_extended::Order::Greater;
}
[[gnu::always_inline]] inline bool operator<=(Extended a, Extended b) {
  const soft_extended::Order order = soft_extended::Checked(soft_extended::Compare(a.Image(), b.Image(), true));
  return order == soft_extended::Order::Less || order == soft_extended::Order::Equal;
}
[[gnu::always_inline]] inline bool operator>=(Extended a, Extended b) {
  const soft_extended::Order order = soft_extended::Checked(soft_extended::Compare(a.Image(), b.Image(), true));
  return order == soft_extended::Order::Greater || order == soft_extended::Order::Equal;
}
[[gnu::always_inline]] inline bool operator==(Extended a, Extended b) {
  return soft_extended::Checked(soft_extended::Compare(a.Image(), b.Image(), false)) ==
         soft_extended::Order::Equal;
}
[[gnu::always_inline]] inline bool operator!=(Extended a, Extended b) { return !(a == b); }

[[gnu::always_inline]] inline Extended Sqrt(Extended value) {
  return soft_extended::Checked(soft_extended::SquareRoot(value.Image()));
}
[[gnu::always_inline]] inline Extended RoundToInteger(Extended value) {
  return soft_extended::Checked(soft_extended::RoundToInteger(value.Image()));
}

constexpr Extended ExtendedFromUint64(uint64_t value) {
  return Extended::OfBits(soft_extended::FromMagnitude(false, value));
}
inline Extended ExtendedFromDouble(double value) { return Extended::OfBits(soft_extended::FromDouble(value)); }
inline uint64_t TruncToUint64(Extended value) { return soft_extended::TruncToUint64(value.Image()); }
// Masked, with no flag raised and the flags raised before kept, as the
// program's conversion on the unit does it.
inline int32_t TruncToInt32(Extended value) { return soft_extended::TruncToInt32(value.Image()).Value; }

constexpr ExtendedBits BitsOf(Extended value) { return value.Image(); }
constexpr Extended ExtendedFromBits(ExtendedBits bits) { return Extended::OfBits(bits); }

// Every operation has checked its faults already: a plain value will do.
class StoredExtended {
 public:
  StoredExtended(Extended value) : Value(value) {}
  StoredExtended& operator=(Extended value) {
    Value = value;
    return *this;
  }
  operator Extended() const { return Value; }

 private:
  Extended Value;
};

// The operations read and write the state in memory, in the order written.
inline void PinExtended(Extended&) {}
