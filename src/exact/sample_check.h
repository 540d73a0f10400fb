// --check: what makes a sample file's statistics impossible, each reported
// on standard error: a standard deviation below 0, a correlation outside
// [-1, 1], a diagonal correlation other than 1, a pair [i][j], [j][i] that
// differs by more than the rounding of their written decimals can explain,
// a correlation matrix that is not positive semidefinite (tested exactly on
// its values as written, symmetrized), and a size of 1 with a nonzero
// standard deviation.
#pragma once

#include <vector>

#include "exact/exact_number.h"

// True when nothing impossible was found.
bool CheckSample(const char* name, int n, const std::vector<ExactNumber>& elements, const BigInteger& size);
