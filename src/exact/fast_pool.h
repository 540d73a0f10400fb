// The fixed-width path of the exact pooling: the sums of pool_sums.h in
// 128-bit integers, and in 256-bit integers of Boost.Multiprecision (no
// allocation) from the first term or sum that does not fit 128 bits, each at
// its own decimal scale, for samples whose numbers have at most 18
// significant digits and whose sums stay within the width.  A sample that does not fit leaves the
// sums as they were (the next sums are made beside them and taken only when
// every one fits), and the caller moves to the general path with
// FastPoolToExact: the sums are the same integers at the same scales
// whichever path made them.
#pragma once

#include <boost/multiprecision/cpp_int.hpp>

#include <cstdint>
#include <vector>

#include "exact/pool_sums.h"

using FixedInteger = boost::multiprecision::int256_t;

// A sum: Narrow while it fits 128 bits; from then on its value is the wide
// one at the same place of the sums' wide values.  (Small, so that the sums
// a sample touches stay in the cache.)
struct FastSum {
  __int128 Narrow;
  int Scale;
  bool IsWide;
};

// One kind of sums: the narrow parts and the wide values beside them.
struct FastSums {
  std::vector<FastSum> Narrow;
  std::vector<FixedInteger> Wide;
};

struct FastPool {
  int Variables;
  uint64_t Samples;
  FixedInteger Count;
  // The sums in force, and the next ones being made for a sample.
  FastSums Sums, Within, Between;
  FastSums NextSums, NextWithin, NextBetween;
};

void StartFastPool(FastPool& pool, int n);

// Adds a sample as AddExactSample does; false (and the sums unchanged) when
// one of its numbers or sums does not fit.
bool AddFastSample(FastPool& pool, const std::vector<ExactNumber>& elements, const BigInteger& size);

// The same sums for the general path.
void FastPoolToExact(const FastPool& fast, ExactPool& pool);
