// The library's sample record (bimix_sample) beside the programs' own
// (SampleStats): the six-byte values moved between them, and an exact
// number written as a bimix_decimal.
#pragma once

#include "bimix.h"
#include "exact/exact_number.h"
#include "pooling/stats.h"

// The six-byte values and the size of n variables.
void StatsToSample(const SampleStats& stats, int n, bimix_sample& sample);
void SampleToStats(const bimix_sample& sample, int n, SampleStats& stats);

void DecimalOf(const ExactNumber& number, bimix_decimal& decimal);
