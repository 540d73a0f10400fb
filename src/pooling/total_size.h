// The total sample size of two samples: the sum of two 16-bit counts, which
// must itself fit a 16-bit count.  A wrapped total would give every pooled
// value from a wrong count, so a sum beyond 65535 stops the run with 215
// (IntegerOverflow, runtime/outcome.h) before any arithmetic.
#pragma once

#include <cstdint>

// True when size1 + size2 is at most 65535.
constexpr bool TotalSizeFits(uint16_t size1, uint16_t size2) { return uint32_t(size1) + size2 <= 0xFFFF; }
