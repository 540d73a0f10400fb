// WriteTotals (see writer.h).
#include "statsfile/writer.h"

#include <cstring>

#include "runtime/fast_paths.h"
#include "runtime/int_text.h"
#include "statsfile/format_value.h"
#include "statsfile/format_value_quick.h"
#include "statsfile/text_output.h"

namespace {

constexpr size_t FieldWidth = 13;

// The exact 1 that stands on the diagonal.
constexpr Real6 One = {{0x81, 0, 0, 0, 0, 0}};

TextOutput OutputFile;

// The fast build puts each line together here and hands it to the file with
// its line end: the same bytes reach the block buffer in the same order, so
// the file's writes happen exactly where they would.  Room for the widest
// line and for the blanks that the quick format writes past a field.
char Line[(1 + MaxValueTextLength) * StatsCapacity + 2 + 16];
size_t LineLength = 0;

void WriteText(const char* bytes, size_t count) {
  if (FastPathsBuilt) {
    memcpy(Line + LineLength, bytes, count);
    LineLength += count;
  } else {
    WriteOutputBytes(OutputFile, bytes, count);
  }
}

// A blank, then the text of value right-aligned in its field.
void WriteField(const Real6& value) {
  if (FastPathsBuilt) {
    char* at = Line + LineLength;
    const size_t length = FormatValueQuick(value, at + 1, FieldWidth);
    if (length != 0) {
      at[0] = ' ';
      LineLength += 1 + length;
      return;
    }
  }
  char text[MaxValueTextLength];
  const size_t length = FormatValue(Real6ToExtended(value), text);
  char field[1 + FieldWidth + MaxValueTextLength];
  const size_t padding = length < FieldWidth ? FieldWidth - length : 0;
  memset(field, ' ', 1 + padding);
  memcpy(field + 1 + padding, text, length);
  WriteText(field, 1 + padding + length);
}

void WriteLineEnd() {
  WriteText("\r\n", 2);
  if (FastPathsBuilt) {
    WriteOutputBytes(OutputFile, Line, LineLength);
    LineLength = 0;
  }
}

}  // namespace

void WriteTotals(int n, const char* outputName, const TotalStats& totals) {
  CreateTextOutput(OutputFile, outputName);
  for (int i = 1; i <= n; ++i) WriteField(totals.Means[i]);
  WriteLineEnd();
  for (int i = 1; i <= n; ++i) WriteField(totals.StdDevs[i]);
  WriteLineEnd();
  for (int j = 1; j <= n; ++j) {
    for (int i = 1; i <= n; ++i) WriteField(i == j ? One : totals.Correlations[i][j]);
    WriteLineEnd();
  }
  char size[24] = " ";
  size_t length = 1 + FormatDecimal(totals.Size, size + 1);
  WriteText(size, length);
  WriteLineEnd();
  CloseTextOutput(OutputFile);
}
