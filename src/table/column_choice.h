// The choice of a table's columns when none are asked for: a column is taken
// when its first value that is not missing, among the first LookaheadRows
// data rows, is a number (or an infinity, refused then where it stands).
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int LookaheadRows = 1000;

// What the first rows say of a column: not yet, numbers, or text.
enum class Seen : uint8_t { Nothing, Number, Text };

// Looks at a column's value in the next row (a null text is missing).
void LookAtValue(Seen& seen, const uint8_t* text, size_t length);
