// The impossible statistics of a sample, found exactly on its values as
// written: a standard deviation below 0, a correlation outside [-1, 1], a
// diagonal correlation other than 1, a pair [i][j], [j][i] that differs by
// more than the rounding of their written decimals can explain, a
// correlation matrix that is not positive semidefinite (tested exactly on
// its values as written, symmetrized), and a size of 1 with a nonzero
// standard deviation.  Each finding goes to the caller; nothing is reported
// here.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "exact/exact_number.h"

enum class SampleFindingKind { NegativeSd, CorrelationRange, Diagonal, Asymmetric, NotPositiveSemidefinite, SizeOneSpread };

// A finding: what it is, the 1-based element it is about (0: the sample as
// a whole), and what is wrong in words ("a correlation outside [-1, 1]").
struct SampleFinding {
  SampleFindingKind Kind;
  uint64_t Element;
  std::string What;
};

// Checks the 2n + n^2 + 1 elements of a sample whose size is size; gives
// each finding to found, in the order of the elements (the matrix as a
// whole last).  True when nothing impossible was found.
bool CheckSample(int n, const std::vector<ExactNumber>& elements, const BigInteger& size,
                 void (*found)(void* context, const SampleFinding& finding), void* context);
