// The read stage: both sample statistics files read in lock step, element by
// element, into two SampleStats, each number stored as a Real6.
//
// A file is a sequence of elements: the n means, the n standard deviations,
// the n x n correlations line by line, and the sample size, taken by the
// element scanner (element_reader.h).
//
// Before every element each file is checked: a line end there is skipped, and
// then an empty line (13), 26 or the end means the file holds too few elements.
// For every element both files are checked, then the first is read, then the
// second, so a short file is reported before a malformed number at the same
// element of the other file.
#pragma once

#include <cstddef>
#include <cstdint>

#include "pooling/stats.h"
#include "runtime/fast_paths.h"
#include "runtime/outcome.h"
#include "statsfile/element_reader.h"
#include "statsfile/number_scan.h"
#include "statsfile/number_syntax.h"
#include "statsfile/text_input.h"

// Reads the 2n + n^2 + 1 elements of each file.  The outcome, with the input
// it concerns (Source 0 or 1) and its element: NotEnough for a file that ran
// out of elements, a stop with 106 for a malformed token, 205 for a value
// beyond the Real6 range, the system's number for a failed read, or a break.
Outcome ReadSamples(int n, TextInput& first, TextInput& second, SampleStats& firstStats, SampleStats& secondStats);

// The sink of the read stage (element_reader.h): each token's value,
// converted by the number syntax and stored in Target by ExtendedToReal6.
// A token of the common form is scanned where it lies (number_scan.h); every
// other one is converted by the general routine.
struct Real6Sink {
  Real6* Target;

  size_t CommonToken(const uint8_t* at, const uint8_t* end) {
    if (!FastPathsBuilt) return 0;
    ScannedNumber number;
    const size_t taken = ScanCommonNumber(at, end, number);
    if (taken != 0) StoreScannedNumber(number, *Target);
    return taken;
  }
  int Token(const uint8_t* token, size_t length, uint64_t) {
    Extended value;
    if (!ConvertNumberToken(token, length, &value)) return InvalidNumericFormat;
    return ExtendedToReal6(value, *Target) ? 0 : FloatOverflowStop;
  }
  void DataEnd(DataEnding, uint64_t) {}
};
