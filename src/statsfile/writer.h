// The write stage: the total statistics file, in the layout that the read
// stage accepts (layout.h), so that a result can feed a further run.  A field
// is the text of FormatValue right-aligned in 13 characters.
#pragma once

#include <cstddef>

#include "pooling/stats.h"
#include "runtime/outcome.h"
#include "statsfile/format_value.h"
#include "statsfile/text_output.h"

// Creates the output file outputName in file (text_output.h: the empty name
// is standard output), writes the totals of n variables and closes it; gives
// the first failed operation's outcome (a stop with its number, or a break
// before the commit point), after which nothing more was written.
Outcome WriteTotals(TextOutput& file, const FileOperations& ops, const InterruptHook& hook, int n,
                    const char* outputName, const TotalStats& totals);

// The most bytes the totals of StatsCapacity variables take.
constexpr size_t MaxTotalsBytes =
    (size_t(StatsCapacity) * (1 + MaxValueTextLength) + 2) * (StatsCapacity + 2) + 32;

// The same bytes that WriteTotals hands to its file, put in out (which holds
// MaxTotalsBytes); gives their count.
size_t FormatTotals(int n, const TotalStats& totals, char* out);
