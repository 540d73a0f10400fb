// WriteTotals (see writer.h).
#include "statsfile/writer.h"

#include <cstring>

#include "runtime/int_text.h"
#include "statsfile/format_value.h"
#include "statsfile/text_output.h"

namespace {

constexpr size_t FieldWidth = 13;

TextOutput OutputFile;

// A blank, then the text of value right-aligned in its field.
void WriteField(Extended value) {
  char field[1 + FieldWidth + MaxValueTextLength];
  char text[MaxValueTextLength];
  size_t length = FormatValue(value, text);
  size_t padding = length < FieldWidth ? FieldWidth - length : 0;
  memset(field, ' ', 1 + padding);
  memcpy(field + 1 + padding, text, length);
  WriteOutputBytes(OutputFile, field, 1 + padding + length);
}

void WriteLineEnd() { WriteOutputBytes(OutputFile, "\r\n", 2); }

}  // namespace

void WriteTotals(int n, const char* outputName, const TotalStats& totals) {
  CreateTextOutput(OutputFile, outputName);
  for (int i = 1; i <= n; ++i) WriteField(Real6ToExtended(totals.Means[i]));
  WriteLineEnd();
  for (int i = 1; i <= n; ++i) WriteField(Real6ToExtended(totals.StdDevs[i]));
  WriteLineEnd();
  for (int j = 1; j <= n; ++j) {
    for (int i = 1; i <= n; ++i) WriteField(i == j ? Extended(1) : Real6ToExtended(totals.Correlations[i][j]));
    WriteLineEnd();
  }
  char size[24] = " ";
  size_t length = 1 + FormatDecimal(totals.Size, size + 1);
  WriteOutputBytes(OutputFile, size, length);
  WriteLineEnd();
  CloseTextOutput(OutputFile);
}
