// The read stage (see reader.h for the byte rules).
#include "statsfile/reader.h"

#include "runtime/fast_paths.h"
#include "statsfile/element_scan.h"
#include "statsfile/number_scan.h"

namespace {

// The elements taken at once wait here to be stored: by the time they are,
// the unit has long written their values, whose bits the integer unit then
// reads without waiting for each division.  They are stored before any of the
// plain steps runs, so an early end finds the records as the plain steps
// leave them.
struct PendingElement {
  Real6* Target;
  ScannedNumber Number;
};
constexpr int PendingCapacity = 16;

struct LockStep {
  TextInput* Files[2];
  PendingElement Pending[PendingCapacity];
  int PendingCount = 0;
};

void StorePending(LockStep& run) {
  for (int k = 0; k < run.PendingCount; ++k) StoreScannedNumber(run.Pending[k].Number, *run.Pending[k].Target);
  run.PendingCount = 0;
}

// The element check, the separators and a token of the common form, all
// within the data in the block, as the scanner's check and read would take
// them: gives the position after the token, or 0 when any of it needs a
// refill, an end or the general conversion.  Consumes nothing.
__attribute__((always_inline)) inline size_t CommonElementInBlock(const TextInput& file, ScannedNumber& number) {
  const uint8_t* const at = ElementInBlock(file);
  if (at == nullptr) return 0;
  const size_t taken = ScanCommonNumber(at, file.Block + file.Length, number);
  return taken == 0 ? 0 : size_t(at + taken - file.Block);
}

// An outcome of one input at one element.
Outcome At(Outcome outcome, int source, uint64_t element) {
  outcome.Source = int8_t(source);
  outcome.Element = element;
  return outcome;
}

// The four plain steps of one element: both checks, then both reads, first
// file first.
Outcome PlainPair(LockStep& run, Real6& first, Real6& second, uint64_t element) {
  Real6Sink sinks[2] = {{&first}, {&second}};
  for (int f = 0; f < 2; ++f) {
    const Outcome checked = CheckElement(*run.Files[f], sinks[f]);
    if (!checked.Ok()) return At(checked, f, element);
  }
  for (int f = 0; f < 2; ++f) {
    const Outcome read = ReadElement(*run.Files[f], sinks[f]);
    if (!read.Ok()) return At(read, f, element);
  }
  return Done();
}

// One element of both files.  When both elements lie whole in their blocks
// in the common form, they are taken at once: nothing else can happen on
// that way (no read, no end, no stop), so the order of the four steps shows
// in nothing.  Otherwise nothing has been consumed, the elements waiting are
// stored, and the four steps run.
__attribute__((always_inline)) inline Outcome ReadPair(LockStep& run, Real6& first, Real6& second,
                                                       uint64_t element) {
  if (FastPathsBuilt) {
    ScannedNumber firstNumber, secondNumber;
    const size_t firstAfter = CommonElementInBlock(*run.Files[0], firstNumber);
    const size_t secondAfter = firstAfter == 0 ? 0 : CommonElementInBlock(*run.Files[1], secondNumber);
    if (secondAfter != 0) {
      run.Files[0]->Position = firstAfter;
      run.Files[1]->Position = secondAfter;
      if (run.PendingCount + 2 > PendingCapacity) StorePending(run);
      run.Pending[run.PendingCount++] = PendingElement{&first, firstNumber};
      run.Pending[run.PendingCount++] = PendingElement{&second, secondNumber};
      return Done();
    }
    StorePending(run);
  }
  return PlainPair(run, first, second, element);
}

}  // namespace

Outcome ReadSamples(int n, TextInput& first, TextInput& second, SampleStats& firstStats, SampleStats& secondStats) {
  LockStep run;
  run.Files[0] = &first;
  run.Files[1] = &second;
  const uint64_t v = uint64_t(n);
  Outcome outcome;
  for (int i = 1; i <= n; ++i)
    if (!(outcome = ReadPair(run, firstStats.Means[i], secondStats.Means[i], uint64_t(i))).Ok()) return outcome;
  for (int i = 1; i <= n; ++i)
    if (!(outcome = ReadPair(run, firstStats.StdDevs[i], secondStats.StdDevs[i], v + uint64_t(i))).Ok())
      return outcome;
  for (int j = 1; j <= n; ++j)
    for (int i = 1; i <= n; ++i)
      if (!(outcome = ReadPair(run, firstStats.Correlations[i][j], secondStats.Correlations[i][j],
                               2 * v + uint64_t(j - 1) * v + uint64_t(i)))
               .Ok())
        return outcome;
  Real6 firstSize, secondSize;
  if (!(outcome = ReadPair(run, firstSize, secondSize, 2 * v + v * v + 1)).Ok()) return outcome;
  StorePending(run);
  firstStats.Size = TruncToCount(Real6ToExtended(firstSize));
  secondStats.Size = TruncToCount(Real6ToExtended(secondSize));
  return Done();
}
