// The total sample size of two samples: the sum of two 16-bit counts, which
// must itself fit a 16-bit count.
#pragma once

#include <cstdint>

// The run-time stop of a total sample size beyond 65535 (an integer overflow).
constexpr int IntegerOverflow = 215;

// True when size1 + size2 is at most 65535.
constexpr bool TotalSizeFits(uint16_t size1, uint16_t size2) { return uint32_t(size1) + size2 <= 0xFFFF; }

// size1 + size2.  A sum beyond 65535 stops the run with 215 here: a wrapped
// total would give every pooled value from a wrong count.
uint16_t TotalSize(uint16_t size1, uint16_t size2);
