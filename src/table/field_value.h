// What the text of one field of raw data is, as the summaries take it:
//
//   missing      the empty field, NA, NaN or nan (blanks around them aside)
//   infinite     inf or infinity in any case, with an optional sign
//   a number     the files' number syntax (statsfile/number_syntax.h), of
//                any length, with at least one digit, blanks around it
//                aside; its value is that of its text, exactly
//   not a number anything else (a lone point, a sign alone, 1,5, 0x10)
//
// Blanks are the byte 32; a field's other bytes are its own.
#pragma once

#include <cstddef>
#include <cstdint>

#include "exact/exact_number.h"

enum class FieldKind { Number, Missing, Infinite, NotANumber };

// The kind of text[0..length); a number's exact value in *number.
FieldKind ClassifyField(const uint8_t* text, size_t length, ExactNumber* number);

// Whether text[0..length) is a missing value.
bool IsMissingField(const uint8_t* text, size_t length);

// The quick form of a number field: blanks (unless the delimiter is the
// blank), an optional sign, at most 19 digits in all with an optional point
// among or after them (at least one digit), blanks, and then one of the
// bytes that end a field (delimiter, CR, LF) or the end.  Such a field is a number of the value +-digits x
// 10^-places, as ClassifyField gives it.  Gives the bytes of the field, or
// 0 when it is not of the quick form (ClassifyField then decides); `end` may
// be read, and must hold a byte that ends the scan (the data's end is
// followed by a 0).
struct QuickNumber {
  bool Negative;
  uint64_t Digits;
  int Places;
};

inline size_t ScanQuickNumber(const uint8_t* at, const uint8_t* end, uint8_t delimiter, QuickNumber& number) {
  const uint8_t* p = at;
  // Blanks are the field's own, unless they are what separates fields.
  const bool blanks = delimiter != ' ';
  while (blanks && *p == ' ') ++p;
  bool negative = false;
  if (*p == '-' || *p == '+') negative = *p++ == '-';
  uint64_t digits = 0;
  const uint8_t* const first = p;
  for (unsigned digit; (digit = unsigned(*p) - '0') < 10; ++p) digits = digits * 10 + digit;
  size_t count = size_t(p - first);
  size_t places = 0;
  if (*p == '.') {
    const uint8_t* const fraction = ++p;
    for (unsigned digit; (digit = unsigned(*p) - '0') < 10; ++p) digits = digits * 10 + digit;
    places = size_t(p - fraction);
    count += places;
  }
  // Wraps only past 19 digits, which are refused here.
  if (count - 1 >= 19) return 0;
  while (blanks && *p == ' ') ++p;
  if (p < end && *p != delimiter && *p != '\r' && *p != '\n') return 0;
  number = QuickNumber{negative, digits, int(places)};
  return size_t(p - at);
}
