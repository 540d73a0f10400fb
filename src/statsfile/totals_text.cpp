// The bytes of the totals (see writer.h and totals_text.h): every value
// through FormatValue into the layout, handed over line by line.
#include "statsfile/totals_text.h"

#include <cstring>

#include "runtime/fast_paths.h"
#include "runtime/int_text.h"
#include "statsfile/format_value_quick.h"
#include "statsfile/layout.h"
#include "statsfile/writer.h"

namespace {

constexpr size_t FieldWidth = StandardFieldWidth;

// The exact 1 that stands on the diagonal.
constexpr Real6 One = {{0x81, 0, 0, 0, 0, 0}};

// One writing of the totals: where its bytes go, and in the fast build the
// line being put together, handed over with its line end: the same bytes
// reach a file's block buffer in the same order, so the file's writes happen
// exactly where they would.  Room for the widest line and for the blanks
// that the quick format writes past a field.
struct TotalsWriting {
  TotalsHandOver Put;
  void* Context;
  size_t LineLength;
  char Line[(1 + MaxValueTextLength) * StatsCapacity + 2 + 16];
};

void HandOver(TotalsWriting& w, const char* bytes, size_t count) { w.Put(w.Context, bytes, count); }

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

// FormatTotals' hand-over: the bytes appended in memory.
struct MemoryText {
  char* Out;
  size_t Used;
};

void PutInMemory(void* context, const char* bytes, size_t count) {
  MemoryText& text = *static_cast<MemoryText*>(context);
  memcpy(text.Out + text.Used, bytes, count);
  text.Used += count;
}

}  // namespace

void LayTotals(int n, const TotalStats& totals, TotalsHandOver put, void* context) {
  TotalsWriting writing;
  writing.Put = put;
  writing.Context = context;
  writing.LineLength = 0;
  TotalsSink sink{totals, writing};
  WriteLayout(n, sink);
}

size_t FormatTotals(int n, const TotalStats& totals, char* out) {
  MemoryText text{out, 0};
  LayTotals(n, totals, PutInMemory, &text);
  return text.Used;
}
