// WriteTotals and FormatTotals (see writer.h): the totals through FormatValue into the layout.
#include "statsfile/writer.h"

#include <cstring>

#include "runtime/fast_paths.h"
#include "runtime/int_text.h"
#include "statsfile/format_value_quick.h"
#include "statsfile/layout.h"
#include "statsfile/text_output.h"

namespace {

constexpr size_t FieldWidth = StandardFieldWidth;

// The exact 1 that stands on the diagonal.
constexpr Real6 One = {{0x81, 0, 0, 0, 0, 0}};

TextOutput OutputFile;
// Where the bytes go instead of OutputFile while FormatTotals runs.
char* MemoryTarget = nullptr;
size_t MemoryUsed = 0;

void HandOver(const char* bytes, size_t count) {
  if (MemoryTarget != nullptr) {
    memcpy(MemoryTarget + MemoryUsed, bytes, count);
    MemoryUsed += count;
  } else {
    WriteOutputBytes(OutputFile, bytes, count);
  }
}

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
    HandOver(bytes, count);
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
  WriteText(field, LayField(field, text, length, FieldWidth));
}

// The layout's sink: the totals' values, each through FormatValue.
struct TotalsSink {
  const TotalStats& Totals;

  void Field(ValuePlace place, int i, int j) {
    switch (place) {
      case ValuePlace::Mean: WriteField(Totals.Means[i]); break;
      case ValuePlace::StdDev: WriteField(Totals.StdDevs[i]); break;
      case ValuePlace::Correlation: WriteField(Totals.Correlations[i][j]); break;
      case ValuePlace::Diagonal: WriteField(One); break;
    }
  }
  void LineEnd() {
    WriteText(LayoutLineEnd, LayoutLineEndLength);
    if (FastPathsBuilt) {
      HandOver(Line, LineLength);
      LineLength = 0;
    }
  }
  void SizeLine() {
    char digits[24], line[26];
    const size_t length = FormatDecimal(Totals.Size, digits);
    WriteText(line, LaySizeLine(line, digits, length));
  }
};

}  // namespace

void WriteTotals(int n, const char* outputName, const TotalStats& totals) {
  CreateTextOutput(OutputFile, outputName);
  TotalsSink sink{totals};
  WriteLayout(n, sink);
  CloseTextOutput(OutputFile);
}

size_t FormatTotals(int n, const TotalStats& totals, char* out) {
  MemoryTarget = out;
  MemoryUsed = 0;
  TotalsSink sink{totals};
  WriteLayout(n, sink);
  MemoryTarget = nullptr;
  return MemoryUsed;
}
