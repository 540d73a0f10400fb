// WriteTotals and FormatTotals (see writer.h): the totals through FormatValue into the layout.
#include "statsfile/writer.h"

#include <cstring>

#include "runtime/fast_paths.h"
#include "runtime/int_text.h"
#include "statsfile/format_value_quick.h"
#include "statsfile/layout.h"

namespace {

constexpr size_t FieldWidth = StandardFieldWidth;

// The exact 1 that stands on the diagonal.
constexpr Real6 One = {{0x81, 0, 0, 0, 0, 0}};

// One writing of the totals: where its bytes go (a file, or memory while
// FormatTotals runs), and in the fast build the line being put together,
// handed to the file with its line end: the same bytes reach the block
// buffer in the same order, so the file's writes happen exactly where they
// would.  Room for the widest line and for the blanks that the quick format
// writes past a field.  The first failed hand-over is kept, and the layout
// stops there.
struct TotalsWriting {
  TextOutput* File;
  char* Memory;
  size_t MemoryUsed;
  Outcome Failed;
  size_t LineLength;
  char Line[(1 + MaxValueTextLength) * StatsCapacity + 2 + 16];
};

bool HandOver(TotalsWriting& w, const char* bytes, size_t count) {
  if (w.Memory != nullptr) {
    memcpy(w.Memory + w.MemoryUsed, bytes, count);
    w.MemoryUsed += count;
    return true;
  }
  w.Failed = WriteOutputBytes(*w.File, bytes, count);
  return w.Failed.Ok();
}

bool WriteText(TotalsWriting& w, const char* bytes, size_t count) {
  if (FastPathsBuilt) {
    memcpy(w.Line + w.LineLength, bytes, count);
    w.LineLength += count;
    return true;
  }
  return HandOver(w, bytes, count);
}

// A blank, then the text of value right-aligned in its field, through
// FormatValue.  Apart from the quick path below, whose every call would
// otherwise set up the buffers (and their guard) of this one.
[[gnu::noinline]] bool WriteFieldPlainly(TotalsWriting& w, const Real6& value) {
  char text[MaxValueTextLength];
  const size_t length = FormatValue(Real6ToExtended(value), text);
  char field[1 + FieldWidth + MaxValueTextLength];
  return WriteText(w, field, LayField(field, text, length, FieldWidth));
}

// The same through FormatValueQuick in the fast build, where it covers the
// value.
bool WriteField(TotalsWriting& w, const Real6& value) {
  if (FastPathsBuilt) {
    char* at = w.Line + w.LineLength;
    const size_t length = FormatValueQuick(value, at + 1, FieldWidth);
    if (length != 0) {
      at[0] = ' ';
      w.LineLength += 1 + length;
      return true;
    }
  }
  return WriteFieldPlainly(w, value);
}

// The layout's sink: the totals' values, each through FormatValue.
struct TotalsSink {
  const TotalStats& Totals;
  TotalsWriting& W;

  bool Field(ValuePlace place, int i, int j) {
    switch (place) {
      case ValuePlace::Mean: return WriteField(W, Totals.Means[i]);
      case ValuePlace::StdDev: return WriteField(W, Totals.StdDevs[i]);
      case ValuePlace::Correlation: return WriteField(W, Totals.Correlations[i][j]);
      case ValuePlace::Diagonal: return WriteField(W, One);
    }
    return true;
  }
  bool LineEnd() {
    if (!WriteText(W, LayoutLineEnd, LayoutLineEndLength)) return false;
    if (FastPathsBuilt) {
      const size_t length = W.LineLength;
      W.LineLength = 0;
      return HandOver(W, W.Line, length);
    }
    return true;
  }
  bool SizeLine() {
    char digits[24], line[26];
    const size_t length = FormatDecimal(Totals.Size, digits);
    return WriteText(W, line, LaySizeLine(line, digits, length));
  }
};

}  // namespace

Outcome WriteTotals(TextOutput& file, const FileOperations& ops, const InterruptHook& hook, int n,
                    const char* outputName, const TotalStats& totals) {
  const Outcome created = CreateTextOutput(file, ops, hook, outputName);
  if (!created.Ok()) return created;
  TotalsWriting writing;
  writing.File = &file;
  writing.Memory = nullptr;
  writing.MemoryUsed = 0;
  writing.LineLength = 0;
  TotalsSink sink{totals, writing};
  if (!WriteLayout(n, sink)) return writing.Failed;
  return CloseTextOutput(file);
}

size_t FormatTotals(int n, const TotalStats& totals, char* out) {
  TotalsWriting writing;
  writing.File = nullptr;
  writing.Memory = out;
  writing.MemoryUsed = 0;
  writing.LineLength = 0;
  TotalsSink sink{totals, writing};
  // Memory takes every byte: the layout always runs to its end.
  (void)WriteLayout(n, sink);
  return writing.MemoryUsed;
}
