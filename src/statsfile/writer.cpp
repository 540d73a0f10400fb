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

// One writing of the totals: where its bytes go (a file, or memory while
// FormatTotals runs), and in the fast build the line being put together,
// handed to the file with its line end: the same bytes reach the block
// buffer in the same order, so the file's writes happen exactly where they
// would.  Room for the widest line and for the blanks that the quick format
// writes past a field.
struct TotalsWriting {
  TextOutput* File;
  char* Memory;
  size_t MemoryUsed;
  size_t LineLength;
  char Line[(1 + MaxValueTextLength) * StatsCapacity + 2 + 16];
};

void HandOver(TotalsWriting& w, const char* bytes, size_t count) {
  if (w.Memory != nullptr) {
    memcpy(w.Memory + w.MemoryUsed, bytes, count);
    w.MemoryUsed += count;
  } else {
    WriteOutputBytes(*w.File, bytes, count);
  }
}

void WriteText(TotalsWriting& w, const char* bytes, size_t count) {
  if (FastPathsBuilt) {
    memcpy(w.Line + w.LineLength, bytes, count);
    w.LineLength += count;
  } else {
    HandOver(w, bytes, count);
  }
}

// A blank, then the text of value right-aligned in its field.
void WriteField(TotalsWriting& w, const Real6& value) {
  if (FastPathsBuilt) {
    char* at = w.Line + w.LineLength;
    const size_t length = FormatValueQuick(value, at + 1, FieldWidth);
    if (length != 0) {
      at[0] = ' ';
      w.LineLength += 1 + length;
      return;
    }
  }
  char text[MaxValueTextLength];
  const size_t length = FormatValue(Real6ToExtended(value), text);
  char field[1 + FieldWidth + MaxValueTextLength];
  WriteText(w, field, LayField(field, text, length, FieldWidth));
}

// The layout's sink: the totals' values, each through FormatValue.
struct TotalsSink {
  const TotalStats& Totals;
  TotalsWriting& W;

  void Field(ValuePlace place, int i, int j) {
    switch (place) {
      case ValuePlace::Mean: WriteField(W, Totals.Means[i]); break;
      case ValuePlace::StdDev: WriteField(W, Totals.StdDevs[i]); break;
      case ValuePlace::Correlation: WriteField(W, Totals.Correlations[i][j]); break;
      case ValuePlace::Diagonal: WriteField(W, One); break;
    }
  }
  void LineEnd() {
    WriteText(W, LayoutLineEnd, LayoutLineEndLength);
    if (FastPathsBuilt) {
      HandOver(W, W.Line, W.LineLength);
      W.LineLength = 0;
    }
  }
  void SizeLine() {
    char digits[24], line[26];
    const size_t length = FormatDecimal(Totals.Size, digits);
    WriteText(W, line, LaySizeLine(line, digits, length));
  }
};

}  // namespace

void WriteTotals(int n, const char* outputName, const TotalStats& totals) {
  CreateTextOutput(OutputFile, outputName);
  TotalsWriting writing;
  writing.File = &OutputFile;
  writing.Memory = nullptr;
  writing.MemoryUsed = 0;
  writing.LineLength = 0;
  TotalsSink sink{totals, writing};
  WriteLayout(n, sink);
  CloseTextOutput(OutputFile);
}

size_t FormatTotals(int n, const TotalStats& totals, char* out) {
  TotalsWriting writing;
  writing.File = nullptr;
  writing.Memory = out;
  writing.MemoryUsed = 0;
  writing.LineLength = 0;
  TotalsSink sink{totals, writing};
  WriteLayout(n, sink);
  return writing.MemoryUsed;
}
