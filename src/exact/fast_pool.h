// The fixed-width path of the exact pooling: the sums of pool_sums.h in
// 128-bit integers, each at its own decimal scale, for samples whose numbers
// have at most 18 significant digits and whose terms and sums fit.  A sample
// that does not fit leaves the sums as they were (the next sums are made
// beside them and taken only when every one fits), and the caller moves to
// the general path with FastPoolToExact: the sums are the same integers at
// the same scales whichever path made them.
#pragma once

#include <cstdint>
#include <vector>

#include "exact/pool_sums.h"

struct FastSum {
  __int128 Value;
  int Scale;
};

struct FastPool {
  int Variables;
  int Samples;
  __int128 Count;
  // The sums in force, and the next ones being made for a sample.
  std::vector<FastSum> Sums, Within, Between;
  std::vector<FastSum> NextSums, NextWithin, NextBetween;
};

void StartFastPool(FastPool& pool, int n);

// Adds a sample as AddExactSample does; false (and the sums unchanged) when
// one of its numbers, terms or sums does not fit.
bool AddFastSample(FastPool& pool, const std::vector<ExactNumber>& elements, const BigInteger& size);

// The same sums for the general path.
void FastPoolToExact(const FastPool& fast, ExactPool& pool);
