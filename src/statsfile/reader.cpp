// The read stage (see reader.h for the byte rules).
#include "statsfile/reader.h"

#include "runtime/fast_paths.h"
#include "runtime/stop.h"
#include "statsfile/element_scan.h"
#include "statsfile/number_scan.h"
#include "statsfile/number_syntax.h"

namespace {

using element_bytes::CR;
using element_bytes::EndOfData;
using element_bytes::LF;

struct LockStep {
  SampleSource Files[2];
  ShortFileReport Report;
};

// The element check (element_scan.h): a short file is reported.
void CheckElement(const LockStep& run, const SampleSource& source) {
  if (!ElementFollows(*source.File)) run.Report(source.Name);
}

// The next element, stored as a Real6: separators are skipped across lines,
// then one token of at most 64 number bytes is taken and converted; the byte
// after it stays unread.  A token of the common form that lies whole in the
// block, its ending byte included, is scanned there (number_scan.h); every
// other one is gathered byte by byte and converted by the general routine.
Real6 ReadElement(const LockStep& run, const SampleSource& source) {
  TextInput& file = *source.File;
  if (!SkipSeparators(file)) run.Report(source.Name);
  if (FastPathsBuilt) {
    ScannedNumber number;
    const size_t taken = ScanCommonNumber(file.Block + file.Position, file.Block + file.Length, number);
    if (taken != 0) {
      file.Position += taken;
      Real6 stored;
      StoreScannedNumber(number, stored);
      return stored;
    }
  }
  uint8_t token[MaxTokenLength];
  const size_t length = TakeToken(file, token);
  Extended value;
  if (!ConvertNumberToken(token, length, &value)) RunStop(106);
  return ExtendedToReal6(value);
}

// The element check, the separators and a token of the common form, all
// within the data in the block, as CheckElement and ReadElement would take
// them: gives the position after the token, or 0 when any of it needs a
// refill, a report or the general conversion.  Consumes nothing.
__attribute__((always_inline)) inline size_t ScanElementInBlock(const TextInput& file, ScannedNumber& number) {
  const uint8_t* at = file.Block + file.Position;
  const uint8_t* const end = file.Block + file.Length;  // *end == 0
  if (*at == CR) {
    ++at;
    if (*at == LF) ++at;
  }
  if (at >= end || *at == CR || *at == EndOfData) return 0;
  while (*at <= 32) {
    if (at == end || *at == EndOfData) return 0;
    ++at;
  }
  const size_t taken = ScanCommonNumber(at, end, number);
  return taken == 0 ? 0 : size_t(at + taken - file.Block);
}

// The elements taken at once wait here to be stored: by the time they are,
// the unit has long written their values, whose bits the integer unit then
// reads without waiting for each division.  They are stored before any of the
// plain steps runs, so a stop finds the records as the plain steps leave them.
struct PendingElement {
  Real6* Target;
  ScannedNumber Number;
};
constexpr int PendingCapacity = 16;
PendingElement Pending[PendingCapacity];
int PendingCount = 0;

void StorePending() {
  for (int k = 0; k < PendingCount; ++k) StoreScannedNumber(Pending[k].Number, *Pending[k].Target);
  PendingCount = 0;
}

// One element of both files: both checks, then both reads, first file first.
// When both elements lie whole in their blocks in the common form, they are
// taken at once: nothing else can happen on that way (no read, no report, no
// stop), so the order of the four steps shows in nothing.  Otherwise nothing
// has been consumed, the elements waiting are stored, and the four steps run.
__attribute__((always_inline)) inline void ReadPair(const LockStep& run, Real6& first, Real6& second) {
  if (FastPathsBuilt) {
    TextInput& one = *run.Files[0].File;
    TextInput& two = *run.Files[1].File;
    ScannedNumber firstNumber, secondNumber;
    const size_t firstAfter = ScanElementInBlock(one, firstNumber);
    const size_t secondAfter = firstAfter == 0 ? 0 : ScanElementInBlock(two, secondNumber);
    if (secondAfter != 0) {
      one.Position = firstAfter;
      two.Position = secondAfter;
      if (PendingCount + 2 > PendingCapacity) StorePending();
      Pending[PendingCount++] = PendingElement{&first, firstNumber};
      Pending[PendingCount++] = PendingElement{&second, secondNumber};
      return;
    }
    StorePending();
  }
  CheckElement(run, run.Files[0]);
  CheckElement(run, run.Files[1]);
  first = ReadElement(run, run.Files[0]);
  second = ReadElement(run, run.Files[1]);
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
  StorePending();
  firstStats.Size = TruncToCount(Real6ToExtended(firstSize));
  secondStats.Size = TruncToCount(Real6ToExtended(secondSize));
}
