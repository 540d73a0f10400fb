// The read stage: both sample statistics files read in lock step, element by
// element, into two SampleStats.
//
// A file is a sequence of elements: the n means, the n standard deviations,
// the n x n correlations line by line, and the sample size, taken by the byte
// rules of element_scan.h.
//
// Before every element each file is checked: a line end there is skipped, and
// then an empty line (13), 26 or the end means the file holds too few elements.
// For every element both files are checked, then the first is read, then the
// second, so a short file is reported before a malformed number at the same
// element of the other file.
#pragma once

#include "pooling/stats.h"
#include "statsfile/text_input.h"

// Called with the name of the file that ran out of elements; it does not
// return (the run driver writes its report and ends the run).
using ShortFileReport = void (*)(const char* name);

// One input file with the name that a report about it shows.
struct SampleSource {
  TextInput* File;
  const char* Name;
};

// Reads the 2n + n^2 + 1 elements of each file.  A malformed token stops the
// run with 106, a value beyond the Real6 range with 205.
void ReadSamples(int n, SampleSource first, SampleSource second, SampleStats& firstStats,
                 SampleStats& secondStats, ShortFileReport notEnoughElements);
