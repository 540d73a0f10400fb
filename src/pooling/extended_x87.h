// The x87 backend of Extended (see extended.h): the unit's own long double in
// a wrapper that the compiler sees through, so that every operator is the one
// instruction it stands for.  Faults trap (pooling/float_env.cpp).  Included
// through pooling/extended.h only.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>

static_assert(std::numeric_limits<long double>::digits == 64 &&
                  std::numeric_limits<long double>::max_exponent == 16384 &&
                  std::numeric_limits<long double>::radix == 2,
              "the x87 backend needs long double to be the 80-bit format (configure "
              "-DBIMIX_EXTENDED=software on other processors)");

class Extended {
 public:
  Extended() = default;
  constexpr Extended(int value) : Value(value) {}
  // A floating-point value would reach the int constructor truncated (4e-11L
  // as 0): values of other formats come in through ExtendedFromDouble or a
  // bit image, never through a conversion.
  Extended(float) = delete;
  Extended(double) = delete;
  Extended(long double) = delete;

  // The unit's value itself: for this backend's own instructions and for
  // tools that model the unit (the fuzz targets).  The other backend has no
  // such thing: code of the program never uses it.
  static constexpr Extended OfNative(long double value) {
    Extended result;
    result.Value = value;
    return result;
  }
  constexpr long double Native() const { return Value; }

 private:
  long double Value;
};

constexpr Extended operator+(Extended a, Extended b) { return Extended::OfNative(a.Native() + b.Native()); }
constexpr Extended operator-(Extended a, Extended b) { return Extended::OfNative(a.Native() - b.Native()); }
constexpr Extended operator*(Extended a, Extended b) { return Extended::OfNative(a.Native() * b.Native()); }
constexpr Extended operator/(Extended a, Extended b) { return Extended::OfNative(a.Native() / b.Native()); }
constexpr Extended operator-(Extended a) { return Extended::OfNative(-a.Native()); }
constexpr bool operator==(Extended a, Extended b) { return a.Native() == b.Native(); }
constexpr bool operator!=(Extended a, Extended b) { return a.Native() != b.Native(); }
constexpr bool operator<(Extended a, Extended b) { return a.Native() < b.Native(); }
constexpr bool operator<=(Extended a, Extended b) { return a.Native() <= b.Native(); }
constexpr bool operator>(Extended a, Extended b) { return a.Native() > b.Native(); }
constexpr bool operator>=(Extended a, Extended b) { return a.Native() >= b.Native(); }

// The unit's own square root, correctly rounded.  Not the library's: for a
// negative argument that makes its NaN elsewhere, without the unit's
// invalid-operation fault that must stop the run.
inline Extended Sqrt(Extended value) {
  long double v = value.Native();
  asm("fsqrt" : "+t"(v));
  return Extended::OfNative(v);
}

// To the nearest integer, ties to even, under the control word in force.
inline Extended RoundToInteger(Extended value) {
  long double v = value.Native();
  asm("frndint" : "+t"(v));
  return Extended::OfNative(v);
}

constexpr Extended ExtendedFromUint64(uint64_t value) { return Extended::OfNative(static_cast<long double>(value)); }
constexpr Extended ExtendedFromDouble(double value) { return Extended::OfNative(value); }
inline uint64_t TruncToUint64(Extended value) { return static_cast<uint64_t>(value.Native()); }

inline int32_t TruncToInt32(Extended value) {
  // One block, so that the compiler cannot place anything between the change
  // of the control word and the conversion.  A fault still pending from
  // before stops the run at the fwait.  The unit's environment (control word
  // and status word with its sticky flags) is saved, 0x1F3F loaded (all
  // faults masked, 64-bit precision, rounding toward zero), and the value
  // converted without popping it; reloading the environment then brings back
  // the control word in force and exactly the flags raised before, dropping
  // what the conversion raised (an unmasked flag left set would fault at the
  // next operation).  The stack is as it was saved, so the tags reloaded
  // with it are right.  The memory outputs are written before the block
  // reads them or ends, so they are early-clobbered: neither may share a
  // place with an input.
  struct {
    uint32_t Words[7];  // the 28 bytes of fnstenv
  } environment;
  const uint16_t truncating = 0x1F3F;
  int32_t integer;
  asm volatile(
      "fwait\n\t"
      "fnstenv %[environment]\n\t"
      "fldcw %[truncating]\n\t"
      "fistl %[integer]\n\t"
      "fldenv %[environment]"
      : [environment] "=&m"(environment), [integer] "=&m"(integer)
      : [truncating] "m"(truncating), "t"(value.Native()));
  return integer;
}

inline ExtendedBits BitsOf(Extended value) {
  const long double v = value.Native();
  ExtendedBits bits;
  memcpy(&bits.Significand, &v, 8);
  memcpy(&bits.SignExponent, reinterpret_cast<const char*>(&v) + 8, 2);
  return bits;
}

namespace extended_x87 {
// The 16 bytes of a long double in memory: the ten of the value, then padding.
struct Image {
  uint64_t Significand;
  uint16_t SignExponent;
  uint16_t Padding[3];
};
}  // namespace extended_x87

constexpr Extended ExtendedFromBits(ExtendedBits bits) {
  return Extended::OfNative(
      std::bit_cast<long double>(extended_x87::Image{bits.Significand, bits.SignExponent, {0, 0, 0}}));
}

// The value goes to memory at every store (an fstp, at which the unit raises
// a fault still pending), and the barrier keeps every later load of memory,
// and so every later step, behind it.  (A volatile member would not do: the
// compiler may drop the volatility of a local object that does not escape.)
class StoredExtended {
 public:
  StoredExtended(Extended value) { Store(value); }
  StoredExtended& operator=(Extended value) {
    Store(value);
    return *this;
  }
  operator Extended() const { return Extended::OfNative(Value); }

 private:
  void Store(Extended value) {
    Value = value.Native();
    asm volatile("" : "+m"(Value)::"memory");
  }
  long double Value;
};

inline void PinExtended(Extended& value) {
  long double v = value.Native();
  asm volatile("" : "+t"(v));
  value = Extended::OfNative(v);
}
