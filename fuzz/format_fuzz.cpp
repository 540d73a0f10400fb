// Fuzz target for the number format: six bytes taken as a Real6, widened and
// written by FormatValue.
//
// Judged, for every bit pattern:
//   - the form: "0.0000000000" for every pattern with e = 0; otherwise either
//     the fixed text ("-" when negative, the integer digits without leading
//     zeros, ".", ten decimals), where no place beyond the 18th significant
//     digit is other than 0, or the 26-character scientific text;
//   - the value: the text read back by ConvertNumberToken lies within half a
//     unit of its tenth decimal (fixed texts only) plus 16 units of its 18th
//     significant digit of the Real6 (the extended expansion and the reading
//     back are off by a few at most);
//   - the way back: where that distance is below half the gap between the
//     Real6 and its nearest neighbour, ExtendedToReal6 of the read-back value
//     gives the same Real6.  The gap around a value in [2^b, 2^(b+1)) is at
//     least 2^(b-40) (2^(b-39) within the binade, half that below 2^b), so the
//     condition is met from b = 7 (|x| >= 128; 2^-34 = 5.8e-11 > 5e-11) and by
//     every scientific text, whose 18 digits are far below 2^-41 of the value;
//   - a pattern and the same with the sign flipped give the same text but for
//     the sign.
#include <climits>
#include <cmath>
#include <cstring>

#include "fuzz_support.h"
#include "pooling/float_env.h"
#include "pooling/real6.h"
#include "statsfile/format_value.h"
#include "statsfile/number_syntax.h"

namespace {

struct ValueText {
  char Text[MaxValueTextLength];
  size_t Length;
};

ValueText FormatReal6(Real6 value) {
  ValueText text;
  text.Length = FormatValue(Real6ToExtended(value), text.Text);
  if (text.Length > MaxValueTextLength) FuzzFailure("FormatValue wrote %zu characters", text.Length);
  CheckFloatUnitClean("FormatValue");
  return text;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The form of a text and what its digits carry.
struct TextForm {
  bool Scientific;
  bool Negative;
  int FirstPower;  // the power of ten of the first nonzero digit; INT_MIN for none
};

[[noreturn]] void BadForm(const ValueText& t, const char* why) {
  FuzzFailure("text \"%.*s\": %s", int(t.Length), t.Text, why);
}

TextForm CheckForm(const ValueText& t) {
  TextForm form{false, false, INT_MIN};
  const char* s = t.Text;
  if (t.Length == 26 && s[20] == 'E') {
    form.Scientific = true;
    form.Negative = s[0] == '-';
    if (s[0] != ' ' && s[0] != '-') BadForm(t, "scientific text without a blank or sign in front");
    if (s[1] < '1' || s[1] > '9' || s[2] != '.' || s[21] != '+') BadForm(t, "malformed scientific text");
    for (int i = 3; i < 20; ++i)
      if (!IsDigit(s[i])) BadForm(t, "a non-digit among the 18 digits");
    for (int i = 22; i < 26; ++i)
      if (!IsDigit(s[i])) BadForm(t, "a non-digit in the exponent");
    form.FirstPower = (s[22] - '0') * 1000 + (s[23] - '0') * 100 + (s[24] - '0') * 10 + (s[25] - '0');
    if (form.FirstPower < 36 || form.FirstPower > 38) BadForm(t, "an exponent no Real6 of that form has");
    return form;
  }

  size_t at = 0;
  form.Negative = s[0] == '-';
  if (form.Negative) ++at;
  const size_t integerStart = at;
  while (at < t.Length && IsDigit(s[at])) ++at;
  const int integerDigits = int(at - integerStart);
  if (integerDigits < 1 || integerDigits > 36) BadForm(t, "not 1 to 36 digits before the point");
  if (integerDigits > 1 && s[integerStart] == '0') BadForm(t, "a leading zero");
  if (t.Length != at + 11 || s[at] != '.') BadForm(t, "not ten decimals after one point");
  for (size_t i = at + 1; i < t.Length; ++i)
    if (!IsDigit(s[i])) BadForm(t, "a non-digit among the decimals");

  // Places from the first nonzero digit on; beyond the 18th they are zeros.
  int power = integerDigits - 1;
  int significant = 0;
  for (size_t i = integerStart; i < t.Length; ++i) {
    if (s[i] == '.') continue;
    if (form.FirstPower == INT_MIN && s[i] != '0') form.FirstPower = power;
    if (form.FirstPower != INT_MIN && ++significant > 18 && s[i] != '0')
      BadForm(t, "a nonzero digit beyond the 18th significant one");
    --power;
  }
  return form;
}

bool IsZeroPattern(Real6 value) { return value.Bytes[0] == 0; }

Real6 WithSignFlipped(Real6 value) {
  value.Bytes[5] ^= 0x80;
  return value;
}

void CheckSignSymmetry(Real6 value, const ValueText& text) {
  const bool negative = !IsZeroPattern(value) && (value.Bytes[5] & 0x80);
  const ValueText flipped = FormatReal6(WithSignFlipped(value));
  const ValueText& plus = negative ? flipped : text;
  const ValueText& minus = negative ? text : flipped;
  bool same;
  if (IsZeroPattern(value)) {
    same = plus.Length == minus.Length && memcmp(plus.Text, minus.Text, plus.Length) == 0;
  } else if (plus.Text[0] == ' ') {
    same = minus.Length == plus.Length && minus.Text[0] == '-' && memcmp(plus.Text + 1, minus.Text + 1, plus.Length - 1) == 0;
  } else {
    same = minus.Length == plus.Length + 1 && minus.Text[0] == '-' && memcmp(plus.Text, minus.Text + 1, plus.Length) == 0;
  }
  if (!same)
    FuzzFailure("+x gives \"%.*s\", -x gives \"%.*s\"", int(plus.Length), plus.Text, int(minus.Length), minus.Text);
}


}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  InitFuzzTarget();
  CheckFloatUnitClean("the previous case");

  // A shorter case stands for its bytes followed by zeros.
  Real6 value{};
  memcpy(value.Bytes.data(), data, size < 6 ? size : 6);
  const Extended x = Real6ToExtended(value);
  const ValueText text = FormatReal6(value);

  if (IsZeroPattern(value) && !(text.Length == 12 && memcmp(text.Text, "0.0000000000", 12) == 0))
    FuzzFailure("a zero pattern gives \"%.*s\"", int(text.Length), text.Text);
  const TextForm form = CheckForm(text);
  const bool negative = !IsZeroPattern(value) && (value.Bytes[5] & 0x80);
  if (form.Negative != negative) BadForm(text, "the sign does not match the value's");
  CheckSignSymmetry(value, text);

  // Read back: the token is the text without the blank of a positive
  // scientific text (a blank separates, it is no number byte).
  const size_t skip = text.Text[0] == ' ' ? 1 : 0;
  Extended back;
  if (!ConvertNumberToken(reinterpret_cast<const uint8_t*>(text.Text + skip), text.Length - skip, &back))
    BadForm(text, "the text does not read back as a number");

  // Its distance from x and the bound for it, and whether it recovers x.
  MaskedFloatSection masked = EnterMaskedFloat();
  // The bound is the unit's own arithmetic (these targets build on the x87).
  const long double distance = fabsl(back.Native() - x.Native());
  long double bound = fabsl(x.Native()) * 0x1p-56L;
  if (!form.Scientific) bound += 0.5e-10L;
  if (form.FirstPower != INT_MIN) bound += 16 * powl(10.0L, (long double)(form.FirstPower - 17));
  const int binaryExponent = value.Bytes[0] - 129;
  const bool recoverable = !IsZeroPattern(value) && bound < ldexpl(1.0L, binaryExponent - 41);
  const bool near = distance <= bound;
  LeaveMaskedFloat(masked);

  if (!near)
    FuzzFailure("\"%.*s\" reads back as %s, too far from %s", int(text.Length), text.Text, BitImageOf(back).Text,
                BitImageOf(x).Text);
  if (form.Scientific && !recoverable) BadForm(text, "a scientific text that cannot recover its value");
  if (recoverable || IsZeroPattern(value)) {
    Real6 narrowed{};
    if (!ExtendedToReal6(back, narrowed))
      FuzzFailure("\"%.*s\" read back lies beyond the Real6 range", int(text.Length), text.Text);
    const Real6 expected = IsZeroPattern(value) ? Real6{} : value;
    if (!(narrowed == expected))
      FuzzFailure("\"%.*s\" reads back as another Real6", int(text.Length), text.Text);
  }
  CheckFloatUnitClean("the checks");
  return 0;
}
