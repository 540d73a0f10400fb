// The bytes of the totals in the layout, apart from where they go, so that
// a caller that only formats (FormatTotals, the library) needs nothing of
// the output file's.
#pragma once

#include <cstddef>

#include "pooling/stats.h"

// Takes the next bytes of the totals.
using TotalsHandOver = void (*)(void* context, const char* bytes, size_t count);

// Lays out the totals of n variables, handing their bytes over in order (in
// the fast build a line at a time, else a field at a time).
void LayTotals(int n, const TotalStats& totals, TotalsHandOver put, void* context);
