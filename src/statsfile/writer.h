// The write stage: the total statistics file, in the layout that the read
// stage accepts (layout.h), so that a result can feed a further run.  A field
// is the text of FormatValue right-aligned in 13 characters.
#pragma once

#include <cstddef>

#include "pooling/stats.h"
#include "statsfile/format_value.h"

void WriteTotals(int n, const char* outputName, const TotalStats& totals);

// The most bytes the totals of StatsCapacity variables take.
constexpr size_t MaxTotalsBytes =
    (size_t(StatsCapacity) * (1 + MaxValueTextLength) + 2) * (StatsCapacity + 2) + 32;

// The same bytes that WriteTotals hands to its file, put in out (which holds
// MaxTotalsBytes); gives their count.
size_t FormatTotals(int n, const TotalStats& totals, char* out);
