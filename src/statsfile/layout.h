// The layout of a statistics file as it is written, whatever makes the text
// of each value:
//
//   line 1        for each variable: a blank, the field of its mean
//   line 2        the same for the standard deviations
//   line 2 + j    for i = 1..n: a blank, the field of correlation [i][j], or of
//                 the exact 1 where i = j
//   line n + 3    a blank, the sample size in plain decimal
//
// Every line ends with CR LF; nothing else is written.  A field is a value's
// text right-aligned in its width (13 for the ten decimals of the programs),
// never cut when it is longer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

// The element count of a file for n variables: n means, n standard
// deviations, n x n correlations and the size.
constexpr int64_t LayoutElementCount(int n) { return 2 * int64_t(n) + int64_t(n) * n + 1; }

// The n, from 0 to maxVariables, of a file whose whole data is count
// elements: count must be (n + 1)^2 exactly.
inline bool VariablesOfElementCount(uint64_t count, int maxVariables, int& n) {
  // The root of count, from below: r^2 <= count < (r + 1)^2.
  uint64_t root = 0;
  for (uint64_t bit = uint64_t(1) << 31; bit != 0; bit >>= 1)
    if ((root + bit) * (root + bit) <= count) root += bit;
  if (maxVariables < 0 || root == 0 || root * root != count || root - 1 > uint64_t(maxVariables)) return false;
  n = int(root - 1);
  return true;
}

// The width of a value's field for texts with ten decimals.
constexpr size_t StandardFieldWidth = 13;

// What a value of the layout is.
enum class ValuePlace { Mean, StdDev, Correlation, Diagonal };

// A blank, then text right-aligned in width, at `at`; gives the bytes laid.
inline size_t LayField(char* at, const char* text, size_t length, size_t width) {
  const size_t padding = length < width ? width - length : 0;
  memset(at, ' ', 1 + padding);
  memcpy(at + 1 + padding, text, length);
  return 1 + padding + length;
}

// The line end of every line.
constexpr char LayoutLineEnd[] = "\r\n";
constexpr size_t LayoutLineEndLength = 2;

// The last line before its line end: a blank and the size's digits.
inline size_t LaySizeLine(char* at, const char* digits, size_t length) {
  at[0] = ' ';
  memcpy(at + 1, digits, length);
  return 1 + length;
}

// Walks the layout of n variables in the order it is written: the sink's
// Field(place, i, j) for each value (j is i for a mean or a standard
// deviation; [i][j] stands at position i of correlation line j), LineEnd()
// after each line, and SizeLine() for the last line before its line end.
// Each gives true to go on; the walk ends at the first false and gives false.
template <class Sink>
[[nodiscard]] bool WriteLayout(int n, Sink& sink) {
  for (int i = 1; i <= n; ++i)
    if (!sink.Field(ValuePlace::Mean, i, i)) return false;
  if (!sink.LineEnd()) return false;
  for (int i = 1; i <= n; ++i)
    if (!sink.Field(ValuePlace::StdDev, i, i)) return false;
  if (!sink.LineEnd()) return false;
  for (int j = 1; j <= n; ++j) {
    for (int i = 1; i <= n; ++i)
      if (!sink.Field(i == j ? ValuePlace::Diagonal : ValuePlace::Correlation, i, j)) return false;
    if (!sink.LineEnd()) return false;
  }
  return sink.SizeLine() && sink.LineEnd();
}
