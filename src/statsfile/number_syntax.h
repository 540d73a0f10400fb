// The number syntax of the statistics files and the value of a number.
//
//   number   = [sign] mantissa [exponent]
//   mantissa = digits ["." [digits]] | "." [digits]   (a lone point is zero)
//   exponent = ("E" | "e") [sign] (digits | "$" hexdigits), value -4998..4998
//
// The value is the integer of all mantissa digits, accumulated in extended as
// value * 10 + digit (two rounded operations per digit), scaled once by
// 10^(exponent - digits after the point) with ScaleByPowerOfTen, and negated
// for "-".  A value beyond the extended range makes the number malformed; one
// too small for it ends as zero.  No fault of the arithmetic is left behind.
#pragma once

#include <cstddef>
#include <cstdint>

#include "pooling/extended.h"

// The longest token the reader forms; longer runs of number bytes split.
constexpr size_t MaxTokenLength = 64;

// Converts one token; false when it breaks the syntax, its exponent lies
// outside -4998..4998 or its value overflows the extended range.
bool ConvertNumberToken(const uint8_t* token, size_t length, Extended* value);
