// The arithmetic of the software backend of Extended (see
// extended_software.h), in integers only.
//
// Values: sign s, biased exponent E (15 bits), significand m (64 bits, bit 63
// the integer bit).  Normal: 1 <= E <= 7FFE with bit 63 set, value
// m * 2^(E - 16383 - 63).  Denormal: E = 0, bit 63 clear, m != 0, taken with
// exponent 1.  Zero: E = 0, m = 0.  Infinity: E = 7FFF, m = 8000000000000000.
// NaN: E = 7FFF, bit 63 set, other bits not all clear; quiet when bit 62 is
// set.  The other encodings, which no operation produces, are taken as the
// unit takes them (measured against it, tests/pooling/extended_differential):
//   - an exponent of 1 to 7FFF with the integer bit clear (an unnormal, an
//     unnormal zero, a pseudo-infinity, a pseudo-NaN) is refused: the
//     operation is invalid and gives the default NaN, even beside a NaN
//     operand; a compare with one is unordered and invalid;
//   - a pseudo-denormal (E = 0 with bit 63 set) is the normal number of
//     exponent 1 with that significand (it comes out in that form, and
//     compares equal to it), and raises denormal as a denormal does.
//
// What the unit does, and this code with it:
//   - every result is rounded once, to 64 bits, to nearest with ties to even;
//     a result below 2^-16382 is denormalised first and rounded at its place;
//   - tininess is judged after rounding: a result that rounds up to 2^-16382
//     is not tiny; underflow is raised (masked) for a tiny inexact result;
//   - overflow gives an infinity with overflow and inexact;
//   - an invalid operation gives the default NaN FFFF:C000000000000000;
//   - a NaN operand is quieted and comes out; of two, a quiet one before a
//     signalling one, else the larger significand; a signalling NaN raises
//     invalid;
//   - denormal is raised for a denormal operand, unless the operation is
//     invalid, divides by zero or meets a NaN.
#include "pooling/extended.h"

#include <cstring>
#include <stdexcept>
#include <utility>

#include "pooling/float_env.h"

thread_local SoftFloatState SoftFloat = {0, true, nullptr};

namespace soft_extended {

namespace {

using U128 = unsigned __int128;

constexpr uint64_t QuietBit = uint64_t(1) << 62;
constexpr uint16_t MaxExponent = 0x7FFF;
constexpr uint64_t HalfBit = uint64_t(1) << 63;  // of the extra word: one half ulp
constexpr ExtendedBits DefaultNaN = {0xC000000000000000, 0xFFFF};

inline int ExponentOf(ExtendedBits a) { return a.SignExponent & 0x7FFF; }
inline bool SignOf(ExtendedBits a) { return (a.SignExponent & 0x8000) != 0; }
inline uint16_t SignBits(bool negative) { return negative ? 0x8000 : 0; }
inline ExtendedBits Pack(bool negative, int exponent, uint64_t significand) {
  return ExtendedBits{significand, uint16_t(SignBits(negative) | exponent)};
}
inline ExtendedBits Infinity(bool negative) { return Pack(negative, MaxExponent, IntegerBit); }
inline ExtendedBits Zero(bool negative) { return Pack(negative, 0, 0); }

inline bool IsNaN(ExtendedBits a) {
  return ExponentOf(a) == MaxExponent && (a.Significand & IntegerBit) && (a.Significand << 1) != 0;
}
inline bool IsSignalling(ExtendedBits a) { return IsNaN(a) && !(a.Significand & QuietBit); }
inline bool IsInfinity(ExtendedBits a) { return ExponentOf(a) == MaxExponent && a.Significand == IntegerBit; }
inline bool IsDenormal(ExtendedBits a) { return ExponentOf(a) == 0 && a.Significand != 0; }
inline bool IsZero(ExtendedBits a) { return ExponentOf(a) == 0 && a.Significand == 0; }
// An encoding the unit refuses: a nonzero exponent without the integer bit.
inline bool IsUnsupported(ExtendedBits a) { return ExponentOf(a) != 0 && !(a.Significand & IntegerBit); }
// Neither a NaN, nor an infinity, nor unsupported: a number.
inline bool IsSpecial(ExtendedBits a) { return ExponentOf(a) == MaxExponent || IsUnsupported(a); }

// A pseudo-denormal (exponent 0 with the integer bit set) is the normal
// number of exponent 1 with the same significand; as an operand it raises
// denormal all the same.
inline bool IsPseudoDenormal(ExtendedBits a) { return ExponentOf(a) == 0 && (a.Significand & IntegerBit); }
inline ExtendedBits Canonical(ExtendedBits a) {
  if (IsPseudoDenormal(a)) a.SignExponent |= 1;
  return a;
}

inline uint8_t DenormalFlag(ExtendedBits a) { return IsDenormal(a) ? FloatDenormal : 0; }
inline uint8_t DenormalFlag(ExtendedBits a, ExtendedBits b) { return DenormalFlag(a) | DenormalFlag(b); }

// The NaN that an operation on a NaN gives.
Result PropagateNaN(ExtendedBits a, ExtendedBits b) {
  const uint8_t flags = (IsSignalling(a) || IsSignalling(b)) ? FloatInvalid : 0;
  ExtendedBits chosen;
  if (IsNaN(a) && IsNaN(b)) {
    const bool aQuiet = (a.Significand & QuietBit) != 0, bQuiet = (b.Significand & QuietBit) != 0;
    if (aQuiet != bQuiet) {
      chosen = aQuiet ? a : b;
    } else if (a.Significand != b.Significand) {
      chosen = a.Significand > b.Significand ? a : b;
    } else {
      // Equal significands: the positive one.
      chosen = SignOf(a) ? b : a;
    }
  } else {
    chosen = IsNaN(a) ? a : b;
  }
  chosen.Significand |= QuietBit;
  return Result{chosen, flags};
}

Result PropagateNaN(ExtendedBits a) {
  ExtendedBits quiet = a;
  quiet.Significand |= QuietBit;
  return Result{quiet, IsSignalling(a) ? FloatInvalid : uint8_t(0)};
}

inline Result Invalid() { return Result{DefaultNaN, FloatInvalid}; }

// A number's significand and exponent, a denormal brought to the form of a
// normal one (bit 63 set, the exponent 1 - shift, possibly below 1).
inline void Normalize(ExtendedBits a, uint64_t* significand, int* exponent) {
  int e = ExponentOf(a);
  uint64_t m = a.Significand;
  if (e == 0) {
    const int shift = std::countl_zero(m);
    m <<= shift;
    e = 1 - shift;
  }
  *significand = m;
  *exponent = e;
}

// (significand, extra) >> distance, the bits shifted out of extra kept in its
// lowest bit.
inline void ShiftRightJam(uint64_t* significand, uint64_t* extra, int distance) {
  if (distance <= 0) return;
  if (distance < 64) {
    *extra = (*significand << (64 - distance)) | (*extra != 0);
    *significand >>= distance;
  } else if (distance == 64) {
    *extra = *significand | (*extra != 0);
    *significand = 0;
  } else {
    *extra = (*significand | *extra) != 0;
    *significand = 0;
  }
}

// Rounds significand.extra (bit 63 of significand set; extra the bits below,
// its bit 63 worth half a unit) at exponent to the 80-bit format: the ends of
// the range.
[[gnu::noinline]] Result RoundPackAtTheEnds(bool negative, int exponent, uint64_t significand, uint64_t extra) {
  uint8_t flags = 0;
  if (exponent <= 0) {
    // Below the normal range: tiny unless rounding to 64 bits with an
    // unbounded exponent reaches 2^-16382.
    const bool tiny = exponent < 0 || extra < HalfBit || significand != ~uint64_t(0);
    ShiftRightJam(&significand, &extra, 1 - exponent);
    if (extra != 0) flags = tiny ? (FloatInexact | FloatUnderflow) : FloatInexact;
    if (extra >= HalfBit) {
      ++significand;
      if ((extra << 1) == 0) significand &= ~uint64_t(1);
    }
    return Result{Pack(negative, (significand & IntegerBit) ? 1 : 0, significand), flags};
  }
  if (exponent > 0x7FFE || (significand == ~uint64_t(0) && extra >= HalfBit))
    return Result{Infinity(negative), FloatOverflow | FloatInexact};
  if (extra != 0) flags = FloatInexact;
  if (extra >= HalfBit && (++significand, (extra << 1) == 0)) significand &= ~uint64_t(1);
  return Result{Pack(negative, exponent, significand), flags};
}

// The same, for any exponent; the common case inline.
[[gnu::always_inline]] inline Result RoundPack(bool negative, int exponent, uint64_t significand, uint64_t extra) {
  if (unsigned(exponent - 1) >= 0x7FFD) [[unlikely]]
    return RoundPackAtTheEnds(negative, exponent, significand, extra);
  if (extra >= HalfBit) {
    ++significand;
    if (significand == 0) {
      significand = IntegerBit;
      ++exponent;
    } else if ((extra << 1) == 0) {
      significand &= ~uint64_t(1);
    }
  }
  return Result{Pack(negative, exponent, significand), uint8_t(extra != 0 ? FloatInexact : 0)};
}

// Both operands normal numbers (the common case of every operation).
inline bool BothNormal(ExtendedBits a, ExtendedBits b) {
  return unsigned(ExponentOf(a) - 1) < 0x7FFE && unsigned(ExponentOf(b) - 1) < 0x7FFE &&
         (a.Significand & b.Significand & IntegerBit) != 0;
}

// (high * 2^64 + low) / divisor for high < divisor: the quotient and the
// remainder.
inline uint64_t Divide128(uint64_t high, uint64_t low, uint64_t divisor, uint64_t* remainder) {
#if defined(__x86_64__)
  uint64_t quotient;
  asm("divq %[d]" : "=a"(quotient), "=d"(*remainder) : [d] "r"(divisor), "a"(low), "d"(high) : "cc");
  return quotient;
#else
  const U128 numerator = (U128(high) << 64) | low;
  const uint64_t quotient = uint64_t(numerator / divisor);
  *remainder = uint64_t(numerator - U128(quotient) * divisor);
  return quotient;
#endif
}

// The sum of two nonzero numbers (no NaN, no infinity), the second one's sign
// given, and the denormal flag of the two.
[[gnu::always_inline]] inline Result AddNumbers(ExtendedBits a, ExtendedBits b, bool bNegative, uint8_t denormal) {
  const bool aNegative = SignOf(a);
  // Denormals and zeros stand at exponent 1 here, unnormalised.
  int ea = ExponentOf(a), eb = ExponentOf(b);
  uint64_t ma = a.Significand, mb = b.Significand;
  if (ea == 0) ea = 1;
  if (eb == 0) eb = 1;

  if (aNegative == bNegative) {
    // Magnitudes add.
    if (ea < eb || (ea == eb && ma < mb)) {
      std::swap(ea, eb);
      std::swap(ma, mb);
    }
    uint64_t extra = 0;
    ShiftRightJam(&mb, &extra, ea - eb);
    uint64_t sum = ma + mb;
    int exponent = ea;
    if (sum < ma) {
      // A carry out of bit 63.
      extra = (sum << 63) | (extra != 0);
      sum = (sum >> 1) | IntegerBit;
      ++exponent;
    } else if (!(sum & IntegerBit)) {
      // Both denormal or zero, and the sum still below 2^-16382: exact.
      return Result{Pack(aNegative, 0, sum), denormal};
    }
    Result r = RoundPack(aNegative, exponent, sum, extra);
    r.Flags |= denormal;
    return r;
  }

  // Magnitudes subtract: the larger one's sign wins; an exact zero is +0.
  bool negative = aNegative;
  if (ea < eb || (ea == eb && ma < mb)) {
    std::swap(ea, eb);
    std::swap(ma, mb);
    negative = bNegative;
  }
  if (ea == eb && ma == mb) return Result{Zero(false), denormal};
  // 128 bits: the larger magnitude above, and the smaller one shifted right,
  // with whatever falls off its end kept in the lowest bit.
  const int distance = ea - eb;
  const U128 larger = U128(ma) << 64;
  U128 smaller = U128(mb) << 64;
  if (distance < 128) {
    const U128 lost = distance == 0 ? 0 : (smaller << (128 - distance));
    smaller = (smaller >> distance) | U128(lost != 0);
  } else {
    smaller = 1;  // mb != 0 here
  }
  U128 difference = larger - smaller;
  // Normalise, but not below exponent 1 (a denormal result).
  const uint64_t high = uint64_t(difference >> 64), low = uint64_t(difference);
  int shift = high != 0 ? std::countl_zero(high) : 64 + std::countl_zero(low);
  int exponent = ea - shift;
  if (exponent < 1) {
    shift = ea - 1;
    exponent = 0;
  }
  difference <<= shift;
  const uint64_t significand = uint64_t(difference >> 64), extra = uint64_t(difference);
  if (exponent == 0) {
    // A denormal result: the bits below are all zero (a shift of at most one
    // place can have dropped any, and then the result is far from tiny).
    return Result{Pack(negative, 0, significand), denormal};
  }
  Result r = RoundPack(negative, exponent, significand, extra);
  r.Flags |= denormal;
  return r;
}

[[gnu::noinline]] Result AddSigned(ExtendedBits a, ExtendedBits b, bool bNegative) {
  if (IsSpecial(a) || IsSpecial(b)) {
    if (IsUnsupported(a) || IsUnsupported(b)) return Invalid();
    if (IsNaN(a) || IsNaN(b)) return PropagateNaN(a, b);
    const bool aInfinite = IsInfinity(a), bInfinite = IsInfinity(b);
    if (aInfinite && bInfinite) {
      if (SignOf(a) != bNegative) return Invalid();
      return Result{a, 0};
    }
    if (aInfinite) return Result{a, DenormalFlag(b)};
    return Result{Infinity(bNegative), DenormalFlag(a)};
  }
  if (IsZero(a) && IsZero(b)) {
    // -0 + -0 is -0; any other sum of zeros +0.
    return Result{Zero(SignOf(a) && bNegative), 0};
  }
  if (IsZero(b)) return Result{Canonical(a), DenormalFlag(a)};
  if (IsZero(a)) {
    ExtendedBits r = Canonical(b);
    r.SignExponent = uint16_t((r.SignExponent & 0x7FFF) | SignBits(bNegative));
    return Result{r, DenormalFlag(b)};
  }
  return AddNumbers(a, b, bNegative, DenormalFlag(a, b));
}

}  // namespace

Result Add(ExtendedBits a, ExtendedBits b) {
  if (BothNormal(a, b)) [[likely]]
    return AddNumbers(a, b, SignOf(b), 0);
  return AddSigned(a, b, SignOf(b));
}

Result Subtract(ExtendedBits a, ExtendedBits b) {
  if (BothNormal(a, b)) [[likely]]
    return AddNumbers(a, b, !SignOf(b), 0);
  // The NaN of a - b is b's own, sign and all: negate only numbers.
  if (IsNaN(b) && !IsUnsupported(a)) return PropagateNaN(a, b);
  return AddSigned(a, b, !SignOf(b));
}

namespace {

[[gnu::noinline]] Result MultiplyAny(ExtendedBits a, ExtendedBits b) {
  const bool negative = SignOf(a) != SignOf(b);
  if (IsSpecial(a) || IsSpecial(b)) {
    if (IsUnsupported(a) || IsUnsupported(b)) return Invalid();
    if (IsNaN(a) || IsNaN(b)) return PropagateNaN(a, b);
    if (IsZero(a) || IsZero(b)) return Invalid();  // infinity times zero
    return Result{Infinity(negative), DenormalFlag(a, b)};
  }
  const uint8_t denormal = DenormalFlag(a, b);
  if (IsZero(a) || IsZero(b)) return Result{Zero(negative), denormal};
  uint64_t ma, mb;
  int ea, eb;
  Normalize(a, &ma, &ea);
  Normalize(b, &mb, &eb);
  U128 product = U128(ma) * U128(mb);
  int exponent = ea + eb - ExponentBias + 1;
  if (!(uint64_t(product >> 64) & IntegerBit)) {
    product <<= 1;
    --exponent;
  }
  Result r = RoundPack(negative, exponent, uint64_t(product >> 64), uint64_t(product));
  r.Flags |= denormal;
  return r;
}

}  // namespace

Result Multiply(ExtendedBits a, ExtendedBits b) {
  if (BothNormal(a, b)) [[likely]] {
    U128 product = U128(a.Significand) * U128(b.Significand);
    int exponent = ExponentOf(a) + ExponentOf(b) - ExponentBias + 1;
    if (!(uint64_t(product >> 64) & IntegerBit)) {
      product <<= 1;
      --exponent;
    }
    return RoundPack(SignOf(a) != SignOf(b), exponent, uint64_t(product >> 64), uint64_t(product));
  }
  return MultiplyAny(a, b);
}

namespace {

// The quotient of two normalised significands.
[[gnu::always_inline]] inline Result DivideSignificands(bool negative, uint64_t ma, int ea, uint64_t mb, int eb,
                                                        uint8_t denormal) {
  // ma * 2^64 / mb lies in (2^63, 2^65).
  uint64_t significand, extra, remainder;
  int exponent;
  if (ma >= mb) {
    // 65 bits: 2^64 + (ma - mb) * 2^64 / mb; the lowest is the half bit.
    const uint64_t quotient = Divide128(ma - mb, 0, mb, &remainder);
    significand = IntegerBit | (quotient >> 1);
    extra = (quotient << 63) | (remainder != 0);
    exponent = ea - eb + ExponentBias;
  } else {
    significand = Divide128(ma, 0, mb, &remainder);
    // One more bit from the remainder: twice it against mb.
    const U128 twice = U128(remainder) << 1;
    const bool half = twice >= mb;
    const bool rest = half ? twice != mb : remainder != 0;
    extra = (half ? HalfBit : 0) | (rest ? 1 : 0);
    exponent = ea - eb + ExponentBias - 1;
  }
  Result r = RoundPack(negative, exponent, significand, extra);
  r.Flags |= denormal;
  return r;
}

[[gnu::noinline]] Result DivideAny(ExtendedBits a, ExtendedBits b) {
  const bool negative = SignOf(a) != SignOf(b);
  if (IsSpecial(a) || IsSpecial(b)) {
    if (IsUnsupported(a) || IsUnsupported(b)) return Invalid();
    if (IsNaN(a) || IsNaN(b)) return PropagateNaN(a, b);
    if (IsInfinity(a)) {
      if (IsInfinity(b)) return Invalid();
      return Result{Infinity(negative), DenormalFlag(b)};
    }
    return Result{Zero(negative), DenormalFlag(a)};  // a number over an infinity
  }
  if (IsZero(b)) {
    if (IsZero(a)) return Invalid();
    return Result{Infinity(negative), FloatZeroDivide};
  }
  const uint8_t denormal = DenormalFlag(a, b);
  if (IsZero(a)) return Result{Zero(negative), denormal};
  uint64_t ma, mb;
  int ea, eb;
  Normalize(a, &ma, &ea);
  Normalize(b, &mb, &eb);
  return DivideSignificands(negative, ma, ea, mb, eb, denormal);
}

}  // namespace

Result Divide(ExtendedBits a, ExtendedBits b) {
  if (BothNormal(a, b)) [[likely]]
    return DivideSignificands(SignOf(a) != SignOf(b), a.Significand, ExponentOf(a), b.Significand, ExponentOf(b), 0);
  return DivideAny(a, b);
}

namespace {

// floor(sqrt(k * 2^57)) + 1 for k = 32 .. 127: an upper bound of the root of
// any 64-bit number of at least 2^62 whose upper 7 bits are k, within 1/64.
struct RootTable {
  uint32_t Bound[128];
};

constexpr uint64_t RootFloor64(uint64_t n) {
  uint64_t root = 0;
  for (uint64_t bit = uint64_t(1) << 31; bit != 0; bit >>= 1)
    if ((root + bit) * (root + bit) <= n) root += bit;
  return root;
}

constexpr RootTable MakeRootTable() {
  RootTable table{};
  for (uint64_t k = 32; k < 128; ++k) {
    const uint64_t top = k == 127 ? ~uint64_t(0) : ((k + 1) << 57) - 1;
    table.Bound[k] = uint32_t(RootFloor64(top) + (k == 127 ? 0 : 1));
  }
  return table;
}

constexpr RootTable RootBounds = MakeRootTable();

// floor(sqrt(n)) for n in [2^126, 2^128).
uint64_t SquareRootFloor(U128 n) {
  const uint64_t high = uint64_t(n >> 64);  // in [2^62, 2^64)
  // floor(sqrt(high)): Newton's steps from the bound above the root, each
  // doubling the correct bits (6, 12, 24, 48), then at most one step down.
  uint64_t root = RootBounds.Bound[high >> 57];
  for (int step = 0; step < 3; ++step) root = (root + high / root) >> 1;
  // (A step from the floor itself may rise by one, past 2^32 - 1 at most.)
  if (root > 0xFFFFFFFF) root = 0xFFFFFFFF;
  while (root * root > high) --root;
  // Then 64 bits: x = (root + 1) * 2^32 lies above sqrt(n) by less than
  // 2^33; one Newton step from above, x - ceil((x^2 - n) / 2x), leaves it
  // at most one or two above floor(sqrt(n)).
  uint64_t x = root == 0xFFFFFFFF ? ~uint64_t(0) : (root + 1) << 32;
  U128 square = U128(x) * x;
  if (square > n) {
    const U128 excess = square - n;
    uint64_t rest;
    const uint64_t over = Divide128(uint64_t(excess >> 64), uint64_t(excess), x, &rest);  // excess / x
    const uint64_t ceilOver = over + (rest != 0);
    x -= (ceilOver + 1) >> 1;
    square = U128(x) * x;
    while (square > n) {
      --x;
      square = U128(x) * x;
    }
  }
  return x;
}

}  // namespace

namespace {

// The root of m * 2^(e - bias - 63), m normalised.
[[gnu::always_inline]] inline Result RootOfSignificand(uint64_t m, int e, uint8_t denormal) {
  // a = m * 2^(k - 63) with k = e - bias; sqrt(a) = sqrt(n) * 2^(floor(k/2) - 63)
  // with n = m * 2^63 (k even) or m * 2^64 (k odd), so that sqrt(n) lies in
  // [2^63, 2^64).
  const int k = e - ExponentBias;
  const U128 n = U128(m) << ((k & 1) ? 64 : 63);
  const uint64_t root = SquareRootFloor(n);
  const U128 rest = n - U128(root) * root;
  // The root is never a tie: n = (root + 1/2)^2 has no integer solution.
  const uint64_t extra = (rest > root ? HalfBit : 0) | (rest != 0 ? 1 : 0);
  Result r = RoundPack(false, (k >> 1) + ExponentBias, root, extra);
  r.Flags |= denormal;
  return r;
}

[[gnu::noinline]] Result SquareRootAny(ExtendedBits a) {
  if (IsSpecial(a)) {
    if (IsNaN(a)) return PropagateNaN(a);
    if (IsUnsupported(a) || SignOf(a)) return Invalid();  // of -infinity too
    return Result{a, 0};
  }
  if (IsZero(a)) return Result{a, 0};  // -0 stays -0
  if (SignOf(a)) return Invalid();
  uint64_t m;
  int e;
  Normalize(a, &m, &e);
  return RootOfSignificand(m, e, DenormalFlag(a));
}

}  // namespace

Result SquareRoot(ExtendedBits a) {
  // A positive normal number: bit 15 clear, the exponent 1 .. 7FFE.
  if (unsigned(a.SignExponent - 1) < 0x7FFE && (a.Significand & IntegerBit)) [[likely]]
    return RootOfSignificand(a.Significand, a.SignExponent, 0);
  return SquareRootAny(a);
}

Result RoundToInteger(ExtendedBits a) {
  if (IsSpecial(a)) {
    if (IsNaN(a)) return PropagateNaN(a);
    if (IsUnsupported(a)) return Invalid();
    return Result{a, 0};
  }
  if (IsZero(a)) return Result{a, 0};
  const bool negative = SignOf(a);
  const int e = ExponentOf(a);
  const uint8_t denormal = DenormalFlag(a);
  if (e >= ExponentBias + 63) return Result{a, 0};  // no fraction bits
  if (e < ExponentBias - 1) return Result{Zero(negative), uint8_t(denormal | FloatInexact)};  // below 1/2
  // 1 to 64 fraction bits.
  const int fractionBits = ExponentBias + 63 - e;
  const uint64_t m = a.Significand;
  uint64_t integer = fractionBits == 64 ? 0 : m >> fractionBits;
  const uint64_t fraction = fractionBits == 64 ? m : m & ((uint64_t(1) << fractionBits) - 1);
  const uint64_t half = uint64_t(1) << (fractionBits - 1);
  if (fraction > half || (fraction == half && (integer & 1))) ++integer;
  const uint8_t inexact = fraction != 0 ? FloatInexact : 0;
  if (integer == 0) return Result{Zero(negative), inexact};
  return Result{FromMagnitude(negative, integer), inexact};
}

Comparison Compare(ExtendedBits a, ExtendedBits b, bool ordered) {
  if (IsUnsupported(a) || IsUnsupported(b)) return Comparison{Order::Unordered, FloatInvalid};
  if (IsNaN(a) || IsNaN(b)) {
    const bool invalid = ordered || IsSignalling(a) || IsSignalling(b);
    return Comparison{Order::Unordered, uint8_t(invalid ? FloatInvalid : 0)};
  }
  const uint8_t denormal = DenormalFlag(a, b);
  a = Canonical(a);
  b = Canonical(b);
  if (IsZero(a) && IsZero(b)) return Comparison{Order::Equal, 0};
  const bool aNegative = SignOf(a), bNegative = SignOf(b);
  if (aNegative != bNegative) {
    return Comparison{aNegative ? Order::Less : Order::Greater, denormal};
  }
  // Same sign: compare magnitudes (exponent, then significand; a zero sorts
  // below everything, as its bits do).
  const int ea = ExponentOf(a), eb = ExponentOf(b);
  Order magnitude;
  if (ea != eb) {
    magnitude = ea < eb ? Order::Less : Order::Greater;
  } else if (a.Significand != b.Significand) {
    magnitude = a.Significand < b.Significand ? Order::Less : Order::Greater;
  } else {
    return Comparison{Order::Equal, denormal};
  }
  if (aNegative) magnitude = magnitude == Order::Less ? Order::Greater : Order::Less;
  return Comparison{magnitude, denormal};
}

Integer32 TruncToInt32(ExtendedBits a) {
  constexpr int32_t Indefinite = INT32_MIN;
  if (IsSpecial(a)) return Integer32{Indefinite, FloatInvalid};
  if (IsZero(a)) return Integer32{0, 0};
  const int e = ExponentOf(a);
  const bool negative = SignOf(a);
  if (e < ExponentBias) return Integer32{0, FloatInexact};  // below 1
  if (e > ExponentBias + 31) return Integer32{Indefinite, FloatInvalid};
  const int fractionBits = ExponentBias + 63 - e;  // 32 to 63
  const uint64_t magnitude = a.Significand >> fractionBits;
  const bool inexact = (a.Significand << (64 - fractionBits)) != 0;
  if (magnitude > (negative ? uint64_t(1) << 31 : (uint64_t(1) << 31) - 1))
    return Integer32{Indefinite, FloatInvalid};
  const int32_t value = negative ? int32_t(0 - magnitude) : int32_t(magnitude);
  return Integer32{value, uint8_t(inexact ? FloatInexact : 0)};
}

uint64_t TruncToUint64(ExtendedBits a) {
  const int e = ExponentOf(a);
  if (e < ExponentBias || e > ExponentBias + 63) return 0;
  return a.Significand >> (ExponentBias + 63 - e);
}

ExtendedBits FromDouble(double value) {
  uint64_t bits;
  memcpy(&bits, &value, sizeof bits);
  const bool negative = (bits >> 63) != 0;
  const int e = int((bits >> 52) & 0x7FF);
  const uint64_t fraction = bits & ((uint64_t(1) << 52) - 1);
  if (e == 0x7FF) {
    // An infinity, or a NaN with its payload, quieted.
    if (fraction == 0) return Pack(negative, MaxExponent, IntegerBit);
    return Pack(negative, MaxExponent, IntegerBit | QuietBit | (fraction << 11));
  }
  if (e == 0) {
    if (fraction == 0) return Zero(negative);
    const int shift = std::countl_zero(fraction);
    // fraction * 2^-1074, normalised.
    return Pack(negative, ExponentBias - 1074 + 63 - shift, fraction << shift);
  }
  return Pack(negative, e - 1023 + ExponentBias, IntegerBit | (fraction << 11));
}

[[gnu::noinline]] void TrapFault(uint8_t flags) {
  // The return address lies just past the call; one byte back is inside it.
  const uintptr_t caller = reinterpret_cast<uintptr_t>(__builtin_return_address(0)) - 1;
  // The fault as the unit's trap reports it: the flags raised, under the
  // run's control word.
  const ArithmeticFault fault{false, flags, RunControlWord, caller};
  if (SoftFloat.Trap != nullptr) SoftFloat.Trap(fault);
  // No trap installed and a fault unmasked: a fault of the program (the
  // library runs every operation masked), which its caller is told of.
  throw std::logic_error("an unmasked fault of the 80-bit arithmetic outside a run");
}

}  // namespace soft_extended
