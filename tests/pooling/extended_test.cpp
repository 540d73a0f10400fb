// The 80-bit arithmetic on the encodings that no operation produces:
// pseudo-denormals, unnormals, pseudo-infinities and pseudo-NaNs.  The
// expected bits and flags are the x87 unit's; both backends must give them.
#include <gtest/gtest.h>

#include "pooling/float_env.h"
#include "test_support.h"

namespace {

// Runs a table of operations on hand-built 80-bit encodings and checks the exact result bits and
// the exact set of raised flags. Each row names two operands, a small function that wraps one
// operator, and the outcome expected. The single test walks the table, giving each operation a
// masked section of its own, so a row's flags are read before the next row starts.
constexpr uint64_t Top = uint64_t(1) << 63;

// Sign and exponent, then significand, in hex: the sign is set, the exponent is all ones, and the
// top two significand bits are the integer bit and the quiet bit.
const char* const DefaultNaN = "FFFF:C000000000000000";

struct Case {
  const char* What;
  Extended A, B;
  Extended (*Operation)(Extended, Extended);
  const char* Result;
  // Compared for equality, so a row also fails when a flag beyond these is raised.
  uint8_t Flags;
};

Extended Add(Extended a, Extended b) { return a + b; }
Extended Subtract(Extended a, Extended b) { return a - b; }
Extended Multiply(Extended a, Extended b) { return a * b; }
Extended Divide(Extended a, Extended b) { return a / b; }
// The second operand is ignored; it is there so that the function fits Case::Operation.
Extended Root(Extended a, Extended) { return Sqrt(a); }
// The truth value converts to 1 or 0, so comparisons share the bit check: true reads
// 3FFF:8000000000000000, false all zeros.
Extended Equal(Extended a, Extended b) { return a == b; }
Extended Less(Extended a, Extended b) { return a < b; }
Extended LessOrEqual(Extended a, Extended b) { return a <= b; }

TEST(ExtendedTest, TreatsTheEncodingsNoOperationMakesAsTheUnitDoes) {
  const Extended pseudoDenormal = ExtendedOf(0x0000, Top);         // equals 2^-16382
  // Exponent 0 scales like exponent 1, so this is -1.5 * 2^-16382, and adding it to -0 gives
  // 8001:C000000000000000.
  const Extended pseudoDenormal3 = ExtendedOf(0x8000, 0xC000000000000000);
  const Extended smallestNormal = ExtendedOf(0x0001, Top);
  const Extended unnormal = ExtendedOf(0x4000, Top >> 1);          // of the value 1
  const Extended unnormalZero = ExtendedOf(0x3FFF, 0);
  const Extended pseudoInfinity = ExtendedOf(0x7FFF, 0);
  const Extended pseudoNaN = ExtendedOf(0x7FFF, 0x4000000000000000);
  const Case cases[] = {
      // A refused encoding is invalid even beside a NaN: the default NaN,
      // not the NaN operand.
      {"quiet NaN + unnormal", QuietNaN(), unnormal, Add, DefaultNaN, FloatInvalid},
      {"unnormal zero * quiet NaN", unnormalZero, QuietNaN(), Multiply, DefaultNaN, FloatInvalid},
      {"pseudo-NaN - quiet NaN", pseudoNaN, QuietNaN(), Subtract, DefaultNaN, FloatInvalid},
      {"quiet NaN - pseudo-infinity", QuietNaN(), pseudoInfinity, Subtract, DefaultNaN, FloatInvalid},
      {"pseudo-infinity / signalling NaN", pseudoInfinity, SignallingNaN(), Divide, DefaultNaN, FloatInvalid},
      {"unnormal + 1", unnormal, 1, Add, DefaultNaN, FloatInvalid},
      {"square root of an unnormal", unnormal, 0, Root, DefaultNaN, FloatInvalid},
      {"unnormal == quiet NaN", unnormal, QuietNaN(), Equal, "0000:0000000000000000", FloatInvalid},
      // A pseudo-denormal is the normal number of the same value, and a
      // denormal operand.
      {"pseudo-denormal + 0", pseudoDenormal, 0, Add, "0001:8000000000000000", FloatDenormal},
      {"0 - pseudo-denormal", 0, pseudoDenormal, Subtract, "8001:8000000000000000", FloatDenormal},
      {"-0 + negative pseudo-denormal", -Extended(0), pseudoDenormal3, Add, "8001:C000000000000000", FloatDenormal},
      {"pseudo-denormal * 1", pseudoDenormal, 1, Multiply, "0001:8000000000000000", FloatDenormal},
      {"pseudo-denormal - its normal", pseudoDenormal, smallestNormal, Subtract, "0000:0000000000000000",
       FloatDenormal},
      {"pseudo-denormal == its normal", pseudoDenormal, smallestNormal, Equal, "3FFF:8000000000000000",
       FloatDenormal},
      {"its normal < pseudo-denormal", smallestNormal, pseudoDenormal, Less, "0000:0000000000000000",
       FloatDenormal},
      {"pseudo-denormal <= its normal", pseudoDenormal, smallestNormal, LessOrEqual, "3FFF:8000000000000000",
       FloatDenormal},
  };
  InitFloatEnvironment();
  for (const Case& c : cases) {
    MaskedFloatSection section = EnterMaskedFloat();
    Extended result = c.Operation(c.A, c.B);
    // The result must be settled before the flags are read, or the compiler could move the
    // operation past the read.
    PinExtended(result);
    const uint8_t flags = MaskedFloatFlags();
    LeaveMaskedFloat(section);
    // Bits rather than values: a NaN equals nothing, and 0 equals -0.
    EXPECT_EQ(BitsText(result), c.Result) << c.What;
    // Widened to int so that a failure prints numbers, not characters.
    EXPECT_EQ(int(flags), int(c.Flags)) << c.What;
  }
  CheckFloatFaults();
}

}  // namespace
