// The impossible statistics of a sample, found exactly on its values as
// written: a standard deviation below 0, a correlation outside [-1, 1], a
// diagonal correlation other than 1, a pair [i][j], [j][i] that differs by
// more than the rounding of their written decimals can explain, a
// correlation matrix of which no matrix within the rounding of its written
// decimals is positive semidefinite, and a size of 1 with a nonzero
// standard deviation.  A matrix that is not positive semidefinite as written
// but may be so within that rounding is a warning, not a finding of the
// impossible.  Each finding goes to the caller; nothing is reported here.
//
// The rounding of the matrix: a cell written with its last digit at place p
// (p decimals) stands for a true value within d = 10^-p / 2 of it.  With S
// the written matrix symmetrized ((R + R') / 2) and T a symmetric matrix of
// true values, |S_ij - T_ij| <= (d_ij + d_ji) / 2 off the diagonal (which is
// exact), so the largest eigenvalue of S - T in magnitude is at most
// s = max_i sum_{j != i} (d_ij + d_ji) / 2 (Gershgorin), and by Weyl's
// inequality the least eigenvalue of T is at most that of S + s I.  So when
// S + s I is not positive semidefinite, no T is: the matrix is impossible.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "exact/exact_number.h"

enum class SampleFindingKind {
  NegativeSd,
  CorrelationRange,
  Diagonal,
  Asymmetric,
  NotPositiveSemidefinite,
  SizeOneSpread,
  NotPositiveSemidefiniteAsWritten,  // a warning
};

// A finding: what it is, the 1-based element it is about (0: the sample as
// a whole), whether it is only a warning, and what is wrong in words ("a
// correlation outside [-1, 1]").
struct SampleFinding {
  SampleFindingKind Kind;
  uint64_t Element;
  std::string What;
  bool Warning;
};

// Checks the 2n + n^2 + 1 elements of a sample whose size is size; gives
// each finding to found, in the order of the elements (the matrix as a
// whole last).  True when nothing impossible was found (warnings aside).
bool CheckSample(int n, const std::vector<ExactNumber>& elements, const BigInteger& size,
                 void (*found)(void* context, const SampleFinding& finding), void* context);
