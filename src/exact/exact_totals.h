// The exact pooling of any number of samples from their elements to the
// text of the result: each sample's size checked, the samples added on the
// fixed-width path while every one fits and on the general path from the
// first one that does not, and the pooled statistics laid out with every
// value rounded once.  Nothing here reports or ends anything: each problem
// comes back as a value for the front end (bimix-pool, the library).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "exact/fast_pool.h"
#include "exact/pool_sums.h"

// Sizes are whole numbers 1 .. 10^19 - 1 (beyond 2^63 - 1).
constexpr int MaxSizeDigits = 19;

enum class SizeProblem { None, NotWhole, TooLarge };

// The size of a sample from its last element: a whole number >= 1 of at most
// MaxSizeDigits digits.
SizeProblem SampleSizeOf(const ExactNumber& number, BigInteger& size);

struct ExactTotals {
  bool OnFastPath;
  FastPool Fast;
  ExactPool Pool;  // the sums in force once off the fixed-width path
};

void StartExactTotals(ExactTotals& totals, int n);

// Adds a sample: its 2n + n^2 + 1 elements in the file's order (the last,
// the size, as SampleSizeOf gave it).
void AddExactTotals(ExactTotals& totals, const std::vector<ExactNumber>& elements, const BigInteger& size);

enum class TotalsProblem {
  None,
  TotalOfOne,  // a total size of 1 (n >= 1): no sample standard deviation
  NoSpread,    // (n >= 2) a variable's pooled variance is 0
};

// The layout of the pooled statistics with `decimals` decimals in text; on
// NoSpread, *variable is the first such variable.  The sums move to the
// general path.
TotalsProblem FormatExactTotals(ExactTotals& totals, int decimals, std::string& text, int* variable);

// The total size of what was added.
const BigInteger& ExactTotalSize(ExactTotals& totals);
