// What one BimixD run does with two samples' six-byte records, in memory:
// the pooling of its pooling stage (every stop found as a number), the bytes
// of its write stage, and those bytes read back by its read stage, as the
// next run of a chain reads them.
#pragma once

#include <string>

#include "bimix.h"
#include "pooling/stats.h"

// Pools first and second (n variables) as the run does and writes the
// totals in text; gives 0, or the run's stop number (215, 200, 205, 207).
int PoolAndWrite(const SampleStats& first, const SampleStats& second, int n, std::string& text);

// The statistics that the bytes of a run's totals (for n variables) read
// back to, holding those bytes; null with error filled when they do not read
// (the two empty lines of n = 0 end the data).
bimix_stats* ReadWritten(const std::string& text, int n, bimix_error* error);
