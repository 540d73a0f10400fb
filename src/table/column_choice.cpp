// The choice of a table's columns (see column_choice.h).
#include "table/column_choice.h"

#include "table/field_value.h"

void LookAtValue(Seen& seen, const uint8_t* text, size_t length) {
  if (seen != Seen::Nothing || text == nullptr) return;
  ExactNumber number;
  switch (ClassifyField(text, length, &number)) {
    case FieldKind::Missing: break;
    case FieldKind::Number:
    case FieldKind::Infinite: seen = Seen::Number; break;
    case FieldKind::NotANumber: seen = Seen::Text; break;
  }
}
