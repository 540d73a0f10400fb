// The read stage (see reader.h for the byte rules).
#include "statsfile/reader.h"

#include "runtime/stop.h"
#include "statsfile/number_syntax.h"

namespace {

constexpr int CR = 13;
constexpr int LF = 10;
constexpr int EndOfData = 26;

struct LockStep {
  SampleSource Files[2];
  ShortFileReport Report;
};

// The element check: a line end is skipped; then an empty line, the end of the
// data or the end of the file means there are not enough elements.
void CheckElement(const LockStep& run, const SampleSource& source) {
  TextInput& file = *source.File;
  if (PeekInputByte(file) == CR) {
    TakeInputByte(file);
    if (PeekInputByte(file) == LF) TakeInputByte(file);
  }
  int next = PeekInputByte(file);
  if (next == CR || next == EndOfData || next < 0) run.Report(source.Name);
}

// The next element: separators are skipped across lines, then one token of at
// most 64 number bytes is taken and converted; the byte after it stays unread.
Extended ReadElement(const LockStep& run, const SampleSource& source) {
  TextInput& file = *source.File;
  int next = PeekInputByte(file);
  while (next >= 0 && next <= 32 && next != EndOfData) {
    TakeInputByte(file);
    next = PeekInputByte(file);
  }
  if (next < 0 || next == EndOfData) run.Report(source.Name);
  uint8_t token[MaxTokenLength];
  size_t length = 0;
  while (length < MaxTokenLength && next > 32) {
    token[length++] = uint8_t(next);
    TakeInputByte(file);
    next = PeekInputByte(file);
  }
  Extended value;
  if (!ConvertNumberToken(token, length, &value)) RunStop(106);
  return value;
}

// One element of both files: both checks, then both reads, first file first.
void ReadPair(const LockStep& run, Real6& first, Real6& second) {
  CheckElement(run, run.Files[0]);
  CheckElement(run, run.Files[1]);
  first = ExtendedToReal6(ReadElement(run, run.Files[0]));
  second = ExtendedToReal6(ReadElement(run, run.Files[1]));
}

}  // namespace

void ReadSamples(int n, SampleSource first, SampleSource second, SampleStats& firstStats,
                 SampleStats& secondStats, ShortFileReport notEnoughElements) {
  const LockStep run{{first, second}, notEnoughElements};
  for (int i = 1; i <= n; ++i) ReadPair(run, firstStats.Means[i], secondStats.Means[i]);
  for (int i = 1; i <= n; ++i) ReadPair(run, firstStats.StdDevs[i], secondStats.StdDevs[i]);
  for (int j = 1; j <= n; ++j)
    for (int i = 1; i <= n; ++i) ReadPair(run, firstStats.Correlations[i][j], secondStats.Correlations[i][j]);
  Real6 firstSize, secondSize;
  ReadPair(run, firstSize, secondSize);
  firstStats.Size = TruncToCount(Real6ToExtended(firstSize));
  secondStats.Size = TruncToCount(Real6ToExtended(secondSize));
}
