// The software 80-bit arithmetic against the x87 unit of this machine: every
// operation the program uses, on every pair of a table of boundary operands
// and on seeded random pairs, comparing the result bits and the six flags.
// Built with the software backend on an x86 processor only.
//
//   extended_differential [--pairs N] [--seed S] [--show M]
//
// N random pairs per operation (default 100000), from seed S; the first M
// mismatches of each operation are shown in hex.  Exits 0 when nothing
// differs.  Most operands are canonical, as every value of the program is
// (from a six-byte real, a count or an operation): normals, denormals, zeros,
// infinities and NaNs.  The encodings that no operation produces
// (pseudo-denormals, unnormals, pseudo-infinities, pseudo-NaNs) come in a
// table of their own, paired with every boundary operand and each other,
// and in random pairs, in either place.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "pooling/extended.h"

namespace {

using soft_extended::Order;

// ---- The x87 unit, every fault masked, 64-bit precision, to nearest.

constexpr uint16_t AllMasked = 0x133F;
constexpr uint16_t Truncating = 0x1F3F;

long double Native(ExtendedBits bits) {
  long double value = 0;
  memcpy(&value, &bits.Significand, 8);
  memcpy(reinterpret_cast<char*>(&value) + 8, &bits.SignExponent, 2);
  return value;
}

ExtendedBits BitsOfNative(long double value) {
  ExtendedBits bits;
  memcpy(&bits.Significand, &value, 8);
  memcpy(&bits.SignExponent, reinterpret_cast<const char*>(&value) + 8, 2);
  return bits;
}

struct UnitResult {
  ExtendedBits Value;
  uint8_t Flags;
};

enum class Binary { Add, Subtract, Multiply, Divide };

// st(0) = a, st(1) = b; the operation st(0) = st(0) op st(1).
UnitResult UnitBinary(Binary op, ExtendedBits a, ExtendedBits b) {
  long double x = Native(a), y = Native(b), r = 0;
  uint16_t status = 0;
  switch (op) {
    case Binary::Add:
      asm volatile("fnclex\n\tfldt %[y]\n\tfldt %[x]\n\tfadd %%st(1), %%st\n\tfstpt %[r]\n\tfstp %%st(0)\n\t"
                   "fnstsw %[s]"
                   : [r] "=m"(r), [s] "=m"(status)
                   : [x] "m"(x), [y] "m"(y));
      break;
    case Binary::Subtract:
      asm volatile("fnclex\n\tfldt %[y]\n\tfldt %[x]\n\tfsub %%st(1), %%st\n\tfstpt %[r]\n\tfstp %%st(0)\n\t"
                   "fnstsw %[s]"
                   : [r] "=m"(r), [s] "=m"(status)
                   : [x] "m"(x), [y] "m"(y));
      break;
    case Binary::Multiply:
      asm volatile("fnclex\n\tfldt %[y]\n\tfldt %[x]\n\tfmul %%st(1), %%st\n\tfstpt %[r]\n\tfstp %%st(0)\n\t"
                   "fnstsw %[s]"
                   : [r] "=m"(r), [s] "=m"(status)
                   : [x] "m"(x), [y] "m"(y));
      break;
    case Binary::Divide:
      asm volatile("fnclex\n\tfldt %[y]\n\tfldt %[x]\n\tfdiv %%st(1), %%st\n\tfstpt %[r]\n\tfstp %%st(0)\n\t"
                   "fnstsw %[s]"
                   : [r] "=m"(r), [s] "=m"(status)
                   : [x] "m"(x), [y] "m"(y));
      break;
  }
  return UnitResult{BitsOfNative(r), uint8_t(status & 0x3F)};
}

enum class Unary { SquareRoot, RoundToInteger };

UnitResult UnitUnary(Unary op, ExtendedBits a) {
  long double x = Native(a), r = 0;
  uint16_t status = 0;
  if (op == Unary::SquareRoot) {
    asm volatile("fnclex\n\tfldt %[x]\n\tfsqrt\n\tfstpt %[r]\n\tfnstsw %[s]"
                 : [r] "=m"(r), [s] "=m"(status)
                 : [x] "m"(x));
  } else {
    asm volatile("fnclex\n\tfldt %[x]\n\tfrndint\n\tfstpt %[r]\n\tfnstsw %[s]"
                 : [r] "=m"(r), [s] "=m"(status)
                 : [x] "m"(x));
  }
  return UnitResult{BitsOfNative(r), uint8_t(status & 0x3F)};
}

struct UnitOrder {
  Order Relation;
  uint8_t Flags;
};

// fcomi (ordered) or fucomi, as the compiler emits them for < and ==.
UnitOrder UnitCompare(ExtendedBits a, ExtendedBits b, bool ordered) {
  long double x = Native(a), y = Native(b);
  uint16_t status;
  uint8_t below, equal, unordered;
  if (ordered) {
    asm volatile("fnclex\n\tfldt %[y]\n\tfldt %[x]\n\tfcomip %%st(1), %%st\n\tfstp %%st(0)\n\t"
                 "setb %[below]\n\tsete %[equal]\n\tsetp %[unordered]\n\tfnstsw %[s]"
                 : [below] "=q"(below), [equal] "=q"(equal), [unordered] "=q"(unordered), [s] "=m"(status)
                 : [x] "m"(x), [y] "m"(y)
                 : "cc");
  } else {
    asm volatile("fnclex\n\tfldt %[y]\n\tfldt %[x]\n\tfucomip %%st(1), %%st\n\tfstp %%st(0)\n\t"
                 "setb %[below]\n\tsete %[equal]\n\tsetp %[unordered]\n\tfnstsw %[s]"
                 : [below] "=q"(below), [equal] "=q"(equal), [unordered] "=q"(unordered), [s] "=m"(status)
                 : [x] "m"(x), [y] "m"(y)
                 : "cc");
  }
  Order relation = unordered ? Order::Unordered : equal ? Order::Equal : below ? Order::Less : Order::Greater;
  return UnitOrder{relation, uint8_t(status & 0x3F)};
}

struct UnitInteger {
  int32_t Value;
  uint8_t Flags;
};

UnitInteger UnitTruncToInt32(ExtendedBits a) {
  long double x = Native(a);
  int32_t integer;
  uint16_t status;
  asm volatile("fnclex\n\tfldcw %[t]\n\tfldt %[x]\n\tfistpl %[i]\n\tfnstsw %[s]\n\tfldcw %[m]"
               : [i] "=m"(integer), [s] "=m"(status)
               : [x] "m"(x), [t] "m"(Truncating), [m] "m"(AllMasked));
  return UnitInteger{integer, uint8_t(status & 0x3F)};
}

ExtendedBits UnitFromInt64(int64_t value) {
  long double r;
  asm volatile("fildll %[v]\n\tfstpt %[r]" : [r] "=m"(r) : [v] "m"(value));
  return BitsOfNative(r);
}

// ---- Operands.

struct Random {
  uint64_t State;
  uint64_t Next() {
    // splitmix64
    uint64_t z = (State += 0x9E3779B97F4A7C15);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EB;
    return z ^ (z >> 31);
  }
  int Below(int n) { return int(Next() % uint64_t(n)); }
};

constexpr uint64_t Top = uint64_t(1) << 63;

ExtendedBits Bits(uint16_t signExponent, uint64_t significand) { return ExtendedBits{significand, signExponent}; }

// The boundary operands, each with both signs.
std::vector<ExtendedBits> BoundaryOperands() {
  const ExtendedBits positive[] = {
      Bits(0x0000, 0),                        // zero
      Bits(0x0000, 1),                        // the smallest denormal
      Bits(0x0000, 2),
      Bits(0x0000, Top - 1),                  // the largest denormal
      Bits(0x0000, Top >> 1),
      Bits(0x0001, Top),                      // the smallest normal
      Bits(0x0001, Top | 1),
      Bits(0x0001, ~uint64_t(0)),
      Bits(0x0002, Top),
      Bits(0x7FFE, ~uint64_t(0)),             // the largest finite
      Bits(0x7FFE, Top),
      Bits(0x7FFD, ~uint64_t(0)),
      Bits(0x7FFF, Top),                      // infinity
      Bits(0x7FFF, 0xC000000000000000),       // the default NaN's significand
      Bits(0x7FFF, 0xC000000000000001),       // quiet NaNs
      Bits(0x7FFF, 0xFFFFFFFFFFFFFFFF),
      Bits(0x7FFF, 0x8000000000000001),       // signalling NaNs
      Bits(0x7FFF, 0xBFFFFFFFFFFFFFFF),
      Bits(0x3FFF, Top),                      // 1
      Bits(0x3FFF, Top | 1),                  // 1 + 2^-63
      Bits(0x3FFE, ~uint64_t(0)),             // 1 - 2^-64
      Bits(0x4000, Top),                      // 2
      Bits(0x3FFE, Top),                      // 1/2
      Bits(0x4000, 0xC000000000000000),       // 3
      Bits(0x3FFE, 0xC000000000000000),       // 3/4
      Bits(0x3FFD, 0xAAAAAAAAAAAAAAAB),       // 1/3
      Bits(0x401E, Top),                      // 2^31
      Bits(0x401D, ~uint64_t(0) << 33),       // 2^31 - 1
      Bits(0x401E, Top | (uint64_t(1) << 32)),// 2^31 + 1
      Bits(0x401E, Top | (uint64_t(1) << 31)),// 2^31 + 1/2
      Bits(0x403E, ~uint64_t(0)),             // 2^64 - 1
      Bits(0x403D, Top | 1),                  // 2^62 + 1/2 (the last place with a half)
      Bits(0x2000, Top),                      // 2^-8191: its square is at the bottom
      Bits(0x5FFE, Top),                      // 2^8191: its square near the top
      Bits(0x3F7F, Top),                      // 2^-128, the smallest Real6
      Bits(0x407E, ~uint64_t(0) << 24),       // the largest Real6
  };
  std::vector<ExtendedBits> operands;
  for (ExtendedBits value : positive) {
    operands.push_back(value);
    operands.push_back(Bits(uint16_t(value.SignExponent | 0x8000), value.Significand));
  }
  return operands;
}

// The encodings that no operation of the unit produces, each with both signs:
// pseudo-denormals (exponent 0 with the integer bit set), unnormals (an
// exponent of 1 to 7FFE without it, unnormal zeros among them),
// pseudo-infinities and pseudo-NaNs (exponent 7FFF without it).
std::vector<ExtendedBits> NonCanonicalOperands() {
  const ExtendedBits positive[] = {
      Bits(0x0000, Top),                      // pseudo-denormals: 2^-16382 ...
      Bits(0x0000, Top | 1),
      Bits(0x0000, 0xC000000000000000),
      Bits(0x0000, ~uint64_t(0)),             // ... up to the largest
      Bits(0x0001, 0),                        // unnormal zeros
      Bits(0x3FFF, 0),
      Bits(0x7FFE, 0),
      Bits(0x0001, 1),                        // unnormals
      Bits(0x0001, Top - 1),
      Bits(0x0002, Top >> 1),                 // of the value 2^-16382
      Bits(0x3FFF, Top >> 1),                 // of the value 1/2
      Bits(0x4000, Top >> 1),                 // of the value 1
      Bits(0x4000, 0x6000000000000000),       // of the value 3/2
      Bits(0x3FFF, 1),
      Bits(0x403E, 1),                        // of the value 1
      Bits(0x7FFE, Top - 1),
      Bits(0x7FFF, 0),                        // pseudo-infinity
      Bits(0x7FFF, 1),                        // pseudo-NaNs
      Bits(0x7FFF, 0x4000000000000000),
      Bits(0x7FFF, 0x4000000000000001),
      Bits(0x7FFF, Top - 1),
      Bits(0x7FFF, 0x2000000000000000),
  };
  std::vector<ExtendedBits> operands;
  for (ExtendedBits value : positive) {
    operands.push_back(value);
    operands.push_back(Bits(uint16_t(value.SignExponent | 0x8000), value.Significand));
  }
  return operands;
}

uint16_t WithSign(Random& random, int exponent) { return uint16_t((random.Next() & 0x8000) | exponent); }

// A canonical operand from one of several kinds.
ExtendedBits RandomOperand(Random& random, const std::vector<ExtendedBits>& boundaries) {
  const uint64_t bits = random.Next();
  switch (random.Below(12)) {
    case 0:  // any normal
      return Bits(WithSign(random, 1 + random.Below(0x7FFE)), bits | Top);
    case 1:
    case 2:  // near 1, where the program's values lie
      return Bits(WithSign(random, 0x3FFF - 70 + random.Below(140)), bits | Top);
    case 3: {  // a denormal
      const uint64_t m = (bits & (Top - 1)) >> random.Below(63);
      return Bits(WithSign(random, 0), m == 0 ? 1 : m);
    }
    case 4: {  // a Real6 widened: 40 significant bits
      return Bits(WithSign(random, 16255 + random.Below(255)), (bits | Top) & (~uint64_t(0) << 24));
    }
    case 5: {  // an integer, a count or an int
      const int64_t value = random.Below(2) ? int64_t(bits % 65536) : int64_t(int32_t(uint32_t(bits)));
      return UnitFromInt64(random.Below(4) == 0 ? -value : value);
    }
    case 6:
    case 7: {  // a short significand: products and sums that tie
      const int kept = 1 + random.Below(34);
      const uint64_t m = (bits | Top) & (~uint64_t(0) << (64 - kept));
      return Bits(WithSign(random, 0x3FFF - 40 + random.Below(80)), m);
    }
    case 8:  // at the ends of the exponent range
      return Bits(WithSign(random, random.Below(2) ? 1 + random.Below(4) : 0x7FFE - random.Below(4)), bits | Top);
    case 9:  // a short denormal
      return Bits(WithSign(random, 0), ((bits | Top) & (~uint64_t(0) << (64 - 1 - random.Below(20)))) >>
                                           (1 + random.Below(62)));
    default:
      return boundaries[size_t(random.Below(int(boundaries.size())))];
  }
}

// A non-canonical operand of any kind, with a random significand.
ExtendedBits RandomNonCanonical(Random& random) {
  const uint64_t bits = random.Next();
  const uint64_t withoutTop = (bits & (Top - 1)) >> random.Below(64);
  switch (random.Below(5)) {
    case 0:
    case 1:  // a pseudo-denormal
      return Bits(WithSign(random, 0), bits | Top);
    case 2:  // an unnormal anywhere, its zeros included
      return Bits(WithSign(random, 1 + random.Below(0x7FFE)), withoutTop);
    case 3:  // an unnormal near 1
      return Bits(WithSign(random, 0x3FFF - 70 + random.Below(140)), withoutTop);
    default:  // a pseudo-NaN or a pseudo-infinity
      return Bits(WithSign(random, 0x7FFF), withoutTop);
  }
}

// The other operand of a non-canonical one: for a pseudo-denormal often a
// number that equals it or lies next to it (a normal of exponent 1, a
// denormal, another pseudo-denormal), so that sums cancel and compares tie.
ExtendedBits PartnerOfNonCanonical(Random& random, ExtendedBits a, const std::vector<ExtendedBits>& boundaries) {
  if ((a.SignExponent & 0x7FFF) == 0 && random.Below(2)) {
    ExtendedBits b = a;
    b.Significand ^= random.Next() & ((uint64_t(1) << random.Below(64)) - 1);
    switch (random.Below(3)) {
      case 0: b.SignExponent |= 1; break;               // the normal of that value or near it
      case 1: b.Significand &= Top - 1; break;          // a denormal
      default: break;                                   // a pseudo-denormal
    }
    if (b.Significand == 0) b.Significand = 1;
    if (random.Below(2)) b.SignExponent ^= 0x8000;
    return b;
  }
  return random.Below(3) == 0 ? RandomNonCanonical(random) : RandomOperand(random, boundaries);
}

// The second operand: often tied to the first, so that sums cancel,
// products and quotients land at the ends of the range, and values compare
// equal.
ExtendedBits SecondOperand(Random& random, ExtendedBits a, Binary op, const std::vector<ExtendedBits>& boundaries) {
  const int ea = a.SignExponent & 0x7FFF;
  const uint64_t bits = random.Next();
  switch (random.Below(8)) {
    case 0: {  // a close neighbour of a, either sign
      ExtendedBits b = a;
      b.Significand ^= bits & ((uint64_t(1) << random.Below(64)) - 1);
      if (ea != 0) b.Significand |= Top;
      if (ea == 0x7FFF) b = a;
      if (random.Below(2)) b.SignExponent ^= 0x8000;
      return b;
    }
    case 1: {  // a itself or its negative, or a's exponent shifted a little
      ExtendedBits b = a;
      if (random.Below(2)) b.SignExponent ^= 0x8000;
      const int eb = ea + random.Below(5) - 2;
      if (ea != 0 && ea != 0x7FFF && eb >= 1 && eb <= 0x7FFE && random.Below(2))
        b.SignExponent = uint16_t((b.SignExponent & 0x8000) | eb);
      return b;
    }
    case 2:
    case 3: {  // the result near 2^-16382 or 2^16384
      if (ea == 0 || ea == 0x7FFF) return RandomOperand(random, boundaries);
      const int target = random.Below(2) ? 1 : 0x7FFF;
      const int delta = random.Below(7) - 3;
      int eb;
      if (op == Binary::Multiply) {
        eb = target + 16383 - ea + delta;
      } else if (op == Binary::Divide) {
        eb = ea - target + 16383 + delta;
      } else {
        eb = ea + delta;
      }
      if (eb < 1 || eb > 0x7FFE) return RandomOperand(random, boundaries);
      return Bits(WithSign(random, eb), bits | Top);
    }
    default:
      return RandomOperand(random, boundaries);
  }
}

// ---- Comparing.

std::string Hex(ExtendedBits value) {
  char text[32];
  snprintf(text, sizeof text, "%04X:%016llX", value.SignExponent, (unsigned long long)value.Significand);
  return text;
}

bool Same(ExtendedBits a, ExtendedBits b) { return a.SignExponent == b.SignExponent && a.Significand == b.Significand; }

struct Tally {
  const char* Name;
  uint64_t Cases = 0;
  uint64_t Mismatches = 0;
  uint64_t Raised[6] = {};  // how often the unit raised each flag: the cases reach every path
  void Count(uint8_t flags) {
    for (int f = 0; f < 6; ++f) Raised[f] += (flags >> f) & 1;
  }
};

int Shown = 10;

void Mismatch(Tally& tally, const std::string& operands, const std::string& unit, const std::string& soft) {
  if (tally.Mismatches++ < uint64_t(Shown))
    printf("  %s %s: unit %s, software %s\n", tally.Name, operands.c_str(), unit.c_str(), soft.c_str());
}

std::string ResultText(ExtendedBits value, uint8_t flags) {
  char text[48];
  snprintf(text, sizeof text, "%s flags %02X", Hex(value).c_str(), flags);
  return text;
}

const char* OrderName(Order order) {
  switch (order) {
    case Order::Less: return "less";
    case Order::Equal: return "equal";
    case Order::Greater: return "greater";
    default: return "unordered";
  }
}

void CheckBinary(Tally& tally, Binary op, ExtendedBits a, ExtendedBits b) {
  ++tally.Cases;
  const UnitResult unit = UnitBinary(op, a, b);
  tally.Count(unit.Flags);
  soft_extended::Result soft{ExtendedBits{0, 0}, 0};
  switch (op) {
    case Binary::Add: soft = soft_extended::Add(a, b); break;
    case Binary::Subtract: soft = soft_extended::Subtract(a, b); break;
    case Binary::Multiply: soft = soft_extended::Multiply(a, b); break;
    default: soft = soft_extended::Divide(a, b); break;
  }
  if (!Same(unit.Value, soft.Value()) || unit.Flags != soft.Flags)
    Mismatch(tally, Hex(a) + " " + Hex(b), ResultText(unit.Value, unit.Flags), ResultText(soft.Value(), soft.Flags));
}

void CheckUnary(Tally& tally, Unary op, ExtendedBits a) {
  ++tally.Cases;
  const UnitResult unit = UnitUnary(op, a);
  tally.Count(unit.Flags);
  const soft_extended::Result soft =
      op == Unary::SquareRoot ? soft_extended::SquareRoot(a) : soft_extended::RoundToInteger(a);
  if (!Same(unit.Value, soft.Value()) || unit.Flags != soft.Flags)
    Mismatch(tally, Hex(a), ResultText(unit.Value, unit.Flags), ResultText(soft.Value(), soft.Flags));
}

void CheckCompare(Tally& tally, bool ordered, ExtendedBits a, ExtendedBits b) {
  ++tally.Cases;
  const UnitOrder unit = UnitCompare(a, b, ordered);
  tally.Count(unit.Flags);
  const soft_extended::Comparison soft = soft_extended::Compare(a, b, ordered);
  if (unit.Relation != soft.Relation || unit.Flags != soft.Flags) {
    char u[48], s[48];
    snprintf(u, sizeof u, "%s flags %02X", OrderName(unit.Relation), unit.Flags);
    snprintf(s, sizeof s, "%s flags %02X", OrderName(soft.Relation), soft.Flags);
    Mismatch(tally, Hex(a) + " " + Hex(b), u, s);
  }
}

void CheckTruncation(Tally& tally, ExtendedBits a) {
  ++tally.Cases;
  const UnitInteger unit = UnitTruncToInt32(a);
  tally.Count(unit.Flags);
  const soft_extended::Integer32 soft = soft_extended::TruncToInt32(a);
  if (unit.Value != soft.Value || unit.Flags != soft.Flags) {
    char u[48], s[48];
    snprintf(u, sizeof u, "%08X flags %02X", unsigned(unit.Value), unit.Flags);
    snprintf(s, sizeof s, "%08X flags %02X", unsigned(soft.Value), soft.Flags);
    Mismatch(tally, Hex(a), u, s);
  }
}

void CheckInteger(Tally& tally, int64_t value, ExtendedBits soft) {
  ++tally.Cases;
  const ExtendedBits unit = UnitFromInt64(value);
  if (!Same(unit, soft)) Mismatch(tally, std::to_string(value), Hex(unit), Hex(soft));
}

}  // namespace

int main(int argc, char** argv) {
  uint64_t pairs = 100000, seed = 20261224;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (strcmp(argv[i], "--pairs") == 0) pairs = strtoull(argv[i + 1], nullptr, 10);
    else if (strcmp(argv[i], "--seed") == 0) seed = strtoull(argv[i + 1], nullptr, 10);
    else if (strcmp(argv[i], "--show") == 0) Shown = atoi(argv[i + 1]);
  }
  asm volatile("fninit\n\tfldcw %0" ::"m"(AllMasked));

  const std::vector<ExtendedBits> boundaries = BoundaryOperands();
  Tally add{"add"}, subtract{"subtract"}, multiply{"multiply"}, divide{"divide"}, root{"sqrt"},
      round{"round to integer"}, less{"ordered compare"}, equal{"equality compare"}, trunc{"trunc to int32"},
      integers{"from integers"};
  struct BinaryCase {
    Tally* Counts;
    Binary Op;
  } binaries[] = {{&add, Binary::Add}, {&subtract, Binary::Subtract}, {&multiply, Binary::Multiply},
                  {&divide, Binary::Divide}};

  // Every pair of boundary operands.
  for (ExtendedBits a : boundaries) {
    for (ExtendedBits b : boundaries) {
      for (const BinaryCase& c : binaries) CheckBinary(*c.Counts, c.Op, a, b);
      CheckCompare(less, true, a, b);
      CheckCompare(equal, false, a, b);
    }
    CheckUnary(root, Unary::SquareRoot, a);
    CheckUnary(round, Unary::RoundToInteger, a);
    CheckTruncation(trunc, a);
  }

  // Every pair with a non-canonical operand, against the boundary operands
  // and against each other.
  const std::vector<ExtendedBits> odd = NonCanonicalOperands();
  std::vector<ExtendedBits> all = boundaries;
  all.insert(all.end(), odd.begin(), odd.end());
  for (ExtendedBits a : odd) {
    for (ExtendedBits b : all) {
      for (const BinaryCase& c : binaries) {
        CheckBinary(*c.Counts, c.Op, a, b);
        CheckBinary(*c.Counts, c.Op, b, a);
      }
      CheckCompare(less, true, a, b);
      CheckCompare(less, true, b, a);
      CheckCompare(equal, false, a, b);
      CheckCompare(equal, false, b, a);
    }
    CheckUnary(root, Unary::SquareRoot, a);
    CheckUnary(round, Unary::RoundToInteger, a);
    CheckTruncation(trunc, a);
  }

  // Random pairs.
  Random random{seed};
  for (uint64_t i = 0; i < pairs; ++i) {
    for (const BinaryCase& c : binaries) {
      const ExtendedBits a = RandomOperand(random, boundaries);
      CheckBinary(*c.Counts, c.Op, a, SecondOperand(random, a, c.Op, boundaries));
    }
    ExtendedBits a = RandomOperand(random, boundaries);
    CheckCompare(less, true, a, SecondOperand(random, a, Binary::Add, boundaries));
    a = RandomOperand(random, boundaries);
    CheckCompare(equal, false, a, SecondOperand(random, a, Binary::Add, boundaries));
    // Square roots mostly of positive values, and of squares and their
    // neighbours, where the root is exact or nearly so.
    a = RandomOperand(random, boundaries);
    if (random.Below(4) != 0) a.SignExponent &= 0x7FFF;
    if (random.Below(4) == 0 && (a.SignExponent & 0x7FFF) != 0 && (a.SignExponent & 0x7FFF) != 0x7FFF) {
      const uint64_t r = (random.Next() | Top) & (~uint64_t(0) << 32);
      const unsigned __int128 square = (unsigned __int128)r * r;
      const int e = 0x3FFF - 200 + random.Below(400);
      const uint64_t m = uint64_t(square >> 64);
      a = (m & Top) ? Bits(uint16_t(e), m) : Bits(uint16_t(e), (m << 1) | uint64_t(square >> 63 & 1));
      a.Significand += uint64_t(random.Below(5)) - 2;
      a.Significand |= Top;
    }
    CheckUnary(root, Unary::SquareRoot, a);
    // Rounding and truncation matter where there are fraction bits.
    a = RandomOperand(random, boundaries);
    if (random.Below(2)) a.SignExponent = uint16_t((a.SignExponent & 0x8000) | (0x3FFF - 2 + random.Below(66)));
    if ((a.SignExponent & 0x7FFF) != 0) a.Significand |= Top;
    CheckUnary(round, Unary::RoundToInteger, a);
    CheckTruncation(trunc, a);
  }

  // Random pairs with a non-canonical operand, in either place.
  for (uint64_t i = 0; i < pairs / 4; ++i) {
    for (const BinaryCase& c : binaries) {
      const ExtendedBits a = RandomNonCanonical(random);
      const ExtendedBits b = PartnerOfNonCanonical(random, a, boundaries);
      CheckBinary(*c.Counts, c.Op, a, b);
      CheckBinary(*c.Counts, c.Op, b, a);
    }
    ExtendedBits a = RandomNonCanonical(random);
    ExtendedBits b = PartnerOfNonCanonical(random, a, boundaries);
    CheckCompare(less, true, a, b);
    CheckCompare(less, true, b, a);
    CheckCompare(equal, false, a, b);
    CheckCompare(equal, false, b, a);
    a = RandomNonCanonical(random);
    CheckUnary(root, Unary::SquareRoot, a);
    CheckUnary(round, Unary::RoundToInteger, a);
    CheckTruncation(trunc, a);
  }

  // Exact halfway cases, which random operands seldom meet: a sum whose
  // smaller part is an odd number of half units of the larger one's last
  // place, and a product of two odd significands of 33 and 32 bits, whose 64
  // or 65 bits end in a one; with exponents that put the results among the
  // normals, at the bottom of the range and among the denormals.
  for (uint64_t i = 0; i < pairs / 4; ++i) {
    const int ea = 1 + random.Below(0x7FFD);
    const ExtendedBits a = Bits(WithSign(random, ea), random.Next() | Top);
    const int shift = 64 + random.Below(3);  // half a unit, and a little less or more
    const int eb = ea - shift;
    const uint64_t odd = (uint64_t(random.Below(7)) << 1) | 1;
    ExtendedBits b = eb >= 1 ? Bits(WithSign(random, eb), Top | (odd << 60))
                             : Bits(WithSign(random, 0), (odd << 60) >> (1 - eb < 64 ? 1 - eb : 63));
    if (b.Significand == 0) b.Significand = 1;
    CheckBinary(add, Binary::Add, a, b);
    CheckBinary(subtract, Binary::Subtract, a, b);

    const uint64_t ma = (random.Next() | (uint64_t(1) << 32) | 1) & ((uint64_t(1) << 33) - 1);
    const uint64_t mb = (random.Next() | (uint64_t(1) << 31) | 1) & ((uint64_t(1) << 32) - 1);
    const int target = random.Below(3) == 0 ? 1 - random.Below(70) : 0x3FFF + random.Below(200) - 100;
    const int e1 = 0x3FFF + random.Below(2000) - 1000;
    const int e2 = target + 0x3FFF - e1;
    if (e2 >= 1 && e2 <= 0x7FFE) {
      CheckBinary(multiply, Binary::Multiply, Bits(WithSign(random, e1), ma << 31),
                  Bits(WithSign(random, e2), mb << 32));
      // And their quotient back: near-halfway quotients.
      CheckBinary(divide, Binary::Divide, Bits(WithSign(random, e1), ((ma * (mb >> 16)) << 15) | Top),
                  Bits(WithSign(random, e2), mb << 32));
    }
  }

  // The conversions from integers: every count, and random int and uint64
  // values (the unit converts a uint64 through int64 and a correction).
  for (int64_t count = 0; count <= 65535; ++count) CheckInteger(integers, count, ExtendedFromUint64(uint64_t(count)).Image());
  for (uint64_t i = 0; i < pairs; ++i) {
    const int32_t value = int32_t(uint32_t(random.Next()));
    CheckInteger(integers, value, Extended(value).Image());
    const int64_t big = int64_t(random.Next() >> 1 >> random.Below(63));
    CheckInteger(integers, big, ExtendedFromUint64(uint64_t(big)).Image());
  }

  uint64_t total = 0;
  printf("%-18s %10s %10s   %s\n", "", "cases", "mismatches", "raised by the unit: invalid denormal zero-divide overflow underflow inexact");
  for (const Tally* t : {&add, &subtract, &multiply, &divide, &root, &round, &less, &equal, &trunc, &integers}) {
    printf("%-18s %10llu %10llu  ", t->Name, (unsigned long long)t->Cases, (unsigned long long)t->Mismatches);
    for (uint64_t raised : t->Raised) printf(" %8llu", (unsigned long long)raised);
    printf("\n");
    total += t->Mismatches;
  }
  printf("%s\n", total == 0 ? "no mismatch" : "MISMATCHES");
  return total == 0 ? 0 : 1;
}
