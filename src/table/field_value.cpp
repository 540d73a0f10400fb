// The kind of a field's text (see field_value.h).
#include "table/field_value.h"

#include <cstring>

#include "statsfile/number_syntax.h"

namespace {

bool Is(const uint8_t* text, size_t length, const char* word) {
  return length == strlen(word) && memcmp(text, word, length) == 0;
}

bool IsWordInAnyCase(const uint8_t* text, size_t length, const char* word) {
  if (length != strlen(word)) return false;
  for (size_t k = 0; k < length; ++k) {
    const uint8_t c = text[k];
    if ((c >= 'A' && c <= 'Z' ? c + 32 : c) != uint8_t(word[k])) return false;
  }
  return true;
}

void StripBlanks(const uint8_t*& text, size_t& length) {
  while (length > 0 && text[0] == ' ') {
    ++text;
    --length;
  }
  while (length > 0 && text[length - 1] == ' ') --length;
}

bool IsMissingWord(const uint8_t* text, size_t length) {
  return length == 0 || Is(text, length, "NA") || Is(text, length, "NaN") || Is(text, length, "nan");
}

}  // namespace

bool IsMissingField(const uint8_t* text, size_t length) {
  StripBlanks(text, length);
  return IsMissingWord(text, length);
}

FieldKind ClassifyField(const uint8_t* text, size_t length, ExactNumber* number) {
  StripBlanks(text, length);
  if (IsMissingWord(text, length)) return FieldKind::Missing;
  const uint8_t* word = text;
  size_t wordLength = length;
  if (word[0] == '+' || word[0] == '-') {
    ++word;
    --wordLength;
  }
  if (IsWordInAnyCase(word, wordLength, "inf") || IsWordInAnyCase(word, wordLength, "infinity"))
    return FieldKind::Infinite;
  NumberParts parts;
  if (!ScanNumberToken(text, length, &parts)) return FieldKind::NotANumber;
  // The syntax takes a lone point (".", "-.E5") as zero: here a number needs
  // a digit before its exponent.
  if (parts.IntegerCount + parts.FractionCount == 0) return FieldKind::NotANumber;
  ExactNumberOf(parts, *number);
  return FieldKind::Number;
}
