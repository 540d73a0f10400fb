// Fuzz target for the number syntax: the input, up to the longest token the
// reader forms, is converted by ConvertNumberToken and judged against a model
// of its own: an automaton for the form of a token and, for the value, the C
// library's correctly rounded decimal conversion.
//
// Judged: a token is accepted exactly when the model finds its form valid and
// its exponent within -4998..4998, unless its value lies at the edge of the
// extended range or beyond it; an accepted token never yields a NaN or an
// infinity, keeps its sign, and lies within 2^-52 of the exact value (the
// rounded steps of the conversion, about 80 at most, stay far inside that).
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "fuzz_support.h"
#include "pooling/float_env.h"
#include "statsfile/number_syntax.h"

namespace {

// The classes of the bytes of a token; "E" and "e" are also hexadecimal
// digits after "$".
enum class ByteClass { Sign, Digit, Point, ExponentLetter, Dollar, HexLetter, Other };

ByteClass ClassOf(uint8_t c) {
  if (c == '+' || c == '-') return ByteClass::Sign;
  if (c >= '0' && c <= '9') return ByteClass::Digit;
  if (c == '.') return ByteClass::Point;
  if (c == 'E' || c == 'e') return ByteClass::ExponentLetter;
  if (c == '$') return ByteClass::Dollar;
  if ((c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f')) return ByteClass::HexLetter;
  return ByteClass::Other;
}

enum class TokenState {
  Start, Signed, Integer, Fraction, ExponentMark, ExponentSigned, DecimalExponent, Dollar, HexExponent, Broken
};

// What the model makes of a token: whether it is valid, and if so the
// mantissa digits and the power of ten that scales their integer.
struct TokenModel {
  bool Valid;
  bool Negative;
  char Digits[MaxTokenLength + 1];  // NUL-terminated
  int DigitCount;
  int Power;
};

int HexValue(uint8_t c) {
  if (c <= '9') return c - '0';
  return (c | 0x20) - 'a' + 10;
}

TokenModel ModelToken(const uint8_t* token, size_t length) {
  TokenModel model{};
  TokenState state = TokenState::Start;
  int fractionDigits = 0;
  bool exponentNegative = false;
  int exponentBase = 10;
  // The exponent's digits after its leading zeros; more than four of them are
  // beyond 4998 in either base.
  int exponentValue = 0, exponentSignificant = 0;

  for (size_t i = 0; i < length && state != TokenState::Broken; ++i) {
    const uint8_t c = token[i];
    const ByteClass k = ClassOf(c);
    TokenState next = TokenState::Broken;
    switch (state) {
      case TokenState::Start:
        if (k == ByteClass::Sign) {
          model.Negative = c == '-';
          next = TokenState::Signed;
          break;
        }
        [[fallthrough]];
      case TokenState::Signed:
        if (k == ByteClass::Digit) next = TokenState::Integer;
        if (k == ByteClass::Point) next = TokenState::Fraction;
        break;
      case TokenState::Integer:
        if (k == ByteClass::Digit) next = TokenState::Integer;
        if (k == ByteClass::Point) next = TokenState::Fraction;
        if (k == ByteClass::ExponentLetter) next = TokenState::ExponentMark;
        break;
      case TokenState::Fraction:
        if (k == ByteClass::Digit) {
          next = TokenState::Fraction;
          ++fractionDigits;
        }
        if (k == ByteClass::ExponentLetter) next = TokenState::ExponentMark;
        break;
      case TokenState::ExponentMark:
        if (k == ByteClass::Sign) {
          exponentNegative = c == '-';
          next = TokenState::ExponentSigned;
          break;
        }
        [[fallthrough]];
      case TokenState::ExponentSigned:
        if (k == ByteClass::Digit) next = TokenState::DecimalExponent;
        if (k == ByteClass::Dollar) {
          exponentBase = 16;
          next = TokenState::Dollar;
        }
        break;
      case TokenState::DecimalExponent:
        if (k == ByteClass::Digit) next = TokenState::DecimalExponent;
        break;
      case TokenState::Dollar:
      case TokenState::HexExponent:
        if (k == ByteClass::Digit || k == ByteClass::HexLetter || k == ByteClass::ExponentLetter)
          next = TokenState::HexExponent;
        break;
      case TokenState::Broken:
        break;
    }
    if (k == ByteClass::Digit && (next == TokenState::Integer || next == TokenState::Fraction))
      model.Digits[model.DigitCount++] = char(c);
    if (next == TokenState::DecimalExponent || next == TokenState::HexExponent) {
      const int digit = HexValue(c);
      if (exponentSignificant > 0 || digit != 0) {
        ++exponentSignificant;
        if (exponentSignificant <= 4) exponentValue = exponentValue * exponentBase + digit;
      }
    }
    state = next;
  }

  const bool complete = state == TokenState::Integer || state == TokenState::Fraction ||
                        state == TokenState::DecimalExponent || state == TokenState::HexExponent;
  model.Valid = complete && exponentSignificant <= 4 && exponentValue <= 4998;
  model.Digits[model.DigitCount] = '\0';
  model.Power = (exponentNegative ? -exponentValue : exponentValue) - fractionDigits;
  return model;
}

// The exact value of a valid token, rounded once: "digits e power" through
// strtold, with every fault masked (an overflow there gives an infinity).
Extended ExactValue(const TokenModel& model) {
  char text[MaxTokenLength + 16];
  snprintf(text, sizeof text, "%s%se%d", model.Negative ? "-" : "", model.DigitCount > 0 ? model.Digits : "0",
           model.Power);
  return Extended::OfNative(strtold(text, nullptr));
}

bool IsFinite(Extended value) { return (BitsOf(value).SignExponent & 0x7FFF) != 0x7FFF; }
bool IsNegative(Extended value) { return (BitsOf(value).SignExponent & 0x8000) != 0; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  InitFuzzTarget();
  if (size > MaxTokenLength) return -1;
  CheckFloatUnitClean("the previous case");

  Extended value = 0;
  const bool accepted = ConvertNumberToken(data, size, &value);
  CheckFloatUnitClean("ConvertNumberToken");
  const TokenModel model = ModelToken(data, size);
  const char* tokenText = reinterpret_cast<const char*>(data);
  const int tokenLength = int(size);

  if (!model.Valid) {
    if (accepted) FuzzFailure("malformed token \"%.*s\" accepted", tokenLength, tokenText);
    return 0;
  }
  if (accepted && !IsFinite(value))
    FuzzFailure("token \"%.*s\" gives %s", tokenLength, tokenText, BitImageOf(value).Text);
  if (accepted && IsNegative(value) != model.Negative)
    FuzzFailure("token \"%.*s\" gives %s, of the wrong sign", tokenLength, tokenText, BitImageOf(value).Text);

  // The comparisons with the exact value, all in a masked section.
  MaskedFloatSection masked = EnterMaskedFloat();
  const Extended exact = ExactValue(model);
  // The unit's own arithmetic (these targets build on the x87).
  const long double exactValue = exact.Native(), got = value.Native();
  const long double largest = std::numeric_limits<long double>::max();
  // Within 2^-50 of the largest value the conversion's own rounding decides
  // whether the token overflows.
  const bool nearOverflow = !IsFinite(exact) || fabsl(exactValue) >= largest * (1 - 0x1p-50L);
  bool close = true;
  if (accepted && IsFinite(exact)) close = fabsl(got - exactValue) <= fabsl(exactValue) * 0x1p-52L + 0x1p-16445L;
  if (accepted && !IsFinite(exact)) close = fabsl(got) >= largest * (1 - 0x1p-50L);
  LeaveMaskedFloat(masked);

  if (!accepted && !nearOverflow)
    FuzzFailure("valid token \"%.*s\" refused; its value is %s", tokenLength, tokenText, BitImageOf(exact).Text);
  if (!close)
    FuzzFailure("token \"%.*s\" gives %s, not near %s", tokenLength, tokenText, BitImageOf(value).Text,
                BitImageOf(exact).Text);
  CheckFloatUnitClean("the checks");
  return 0;
}
