// The number syntax of the statistics files and the value of a number.
//
//   number   = [sign] mantissa [exponent]
//   mantissa = digits ["." [digits]] | "." [digits]   (a lone point is zero)
//   exponent = ("E" | "e") [sign] (digits | "$" hexdigits), value -4998..4998
//
// The scan takes a token apart into these pieces and refuses a token that
// breaks the form; it is the one home of the syntax, and both the extended
// value below and the exact reader of bimix-pool take its pieces.
//
// The extended value is the integer of all mantissa digits, accumulated in
// extended as value * 10 + digit (two rounded operations per digit), scaled
// once by 10^(exponent - digits after the point) with ScaleByPowerOfTen, and
// negated for "-".  A value beyond the extended range makes the number
// malformed; one too small for it ends as zero.  No fault of the arithmetic
// is left behind.
#pragma once

#include <cstddef>
#include <cstdint>

#include "pooling/extended.h"

// The longest token the reader forms; longer runs of number bytes split.
constexpr size_t MaxTokenLength = 64;

// A token of the number syntax taken apart: the digits before and after the
// point (within the token) and the value of the exponent.
struct NumberParts {
  bool Negative;
  const uint8_t* IntegerDigits;
  size_t IntegerCount;
  const uint8_t* FractionDigits;
  size_t FractionCount;
  int Exponent;  // -4998..4998
};

// Takes a token apart; false when it breaks the syntax or its exponent lies
// outside -4998..4998.
bool ScanNumberToken(const uint8_t* token, size_t length, NumberParts* parts);

// The extended value of a scanned number; false when it overflows the
// extended range.
bool NumberValue(const NumberParts& parts, Extended* value);

// Whether the extended value of a scanned number lies within the extended
// range (NumberValue would succeed); decided without the arithmetic for every
// number below 10^4900.
bool NumberFitsExtended(const NumberParts& parts);

// Converts one token: ScanNumberToken, then NumberValue.
bool ConvertNumberToken(const uint8_t* token, size_t length, Extended* value);
