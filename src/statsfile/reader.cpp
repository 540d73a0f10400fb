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

struct PendingElements {
  PendingElement Elements[PendingCapacity];
  int Count = 0;
};

void StorePending(PendingElements& pending) {
  // The count and the elements in locals: a store of a Real6's bytes could
  // change anything as far as the compiler knows.
  const int count = pending.Count;
  const PendingElement* const elements = pending.Elements;
  for (int k = 0; k < count; ++k) StoreScannedNumber(elements[k].Number, *elements[k].Target);
  pending.Count = 0;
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
Outcome PlainPair(TextInput& one, TextInput& two, Real6& first, Real6& second, uint64_t element) {
  TextInput* const files[2] = {&one, &two};
  Real6Sink sinks[2] = {{&first}, {&second}};
  for (int f = 0; f < 2; ++f) {
    const Outcome checked = CheckElement(*files[f], sinks[f]);
    if (!checked.Ok()) return At(checked, f, element);
  }
  for (int f = 0; f < 2; ++f) {
    const Outcome read = ReadElement(*files[f], sinks[f]);
    if (!read.Ok()) return At(read, f, element);
  }
  return Done();
}

// One element of both files.  When both elements lie whole in their blocks
// in the common form, they are taken at once: nothing else can happen on
// that way (no read, no end, no stop), so the order of the four steps shows
// in nothing.  They are scanned straight into the next two waiting places,
// which count only once both are taken.  Otherwise nothing has been
// consumed, the elements waiting are stored, and the four steps run.
__attribute__((always_inline)) inline Outcome ReadPair(PendingElements& pending, TextInput& one, TextInput& two,
                                                       Real6& first, Real6& second, uint64_t element) {
  if (FastPathsBuilt) {
    if (pending.Count + 2 > PendingCapacity) StorePending(pending);
    PendingElement* const places = pending.Elements + pending.Count;
    const size_t firstAfter = CommonElementInBlock(one, places[0].Number);
    const size_t secondAfter = firstAfter == 0 ? 0 : CommonElementInBlock(two, places[1].Number);
    if (secondAfter != 0) {
      one.Position = firstAfter;
      two.Position = secondAfter;
      places[0].Target = &first;
      places[1].Target = &second;
      pending.Count += 2;
      return Done();
    }
    StorePending(pending);
  }
  return PlainPair(one, two, first, second, element);
}

}  // namespace

Outcome ReadSamples(int n, TextInput& first, TextInput& second, SampleStats& firstStats, SampleStats& secondStats) {
  PendingElements pending;
  uint64_t element = 0;  // the 1-based element being read
  Outcome outcome;
  for (int i = 1; i <= n; ++i)
    if (!(outcome = ReadPair(pending, first, second, firstStats.Means[i], secondStats.Means[i], ++element)).Ok())
      return outcome;
  for (int i = 1; i <= n; ++i)
    if (!(outcome = ReadPair(pending, first, second, firstStats.StdDevs[i], secondStats.StdDevs[i], ++element)).Ok())
      return outcome;
  for (int j = 1; j <= n; ++j)
    for (int i = 1; i <= n; ++i)
      if (!(outcome = ReadPair(pending, first, second, firstStats.Correlations[i][j], secondStats.Correlations[i][j],
                               ++element))
               .Ok())
        return outcome;
  Real6 firstSize, secondSize;
  if (!(outcome = ReadPair(pending, first, second, firstSize, secondSize, ++element)).Ok()) return outcome;
  StorePending(pending);
  firstStats.Size = TruncToCount(Real6ToExtended(firstSize));
  secondStats.Size = TruncToCount(Real6ToExtended(secondSize));
  return Done();
}
