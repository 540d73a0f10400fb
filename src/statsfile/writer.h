// The write stage: the total statistics file, in the layout that the read
// stage accepts, so that a result can feed a further run.
//
//   line 1        for each variable: a blank, the field of its mean
//   line 2        the same for the standard deviations
//   line 2 + j    for i = 1..n: a blank, the field of correlation [i][j], or of
//                 the exact 1 where i = j
//   line n + 3    a blank, the sample size in plain decimal
//
// Every line ends with CR LF; nothing else is written.  A field is the text of
// FormatValue right-aligned in 13 characters, never cut when it is longer.
#pragma once

#include "pooling/stats.h"

void WriteTotals(int n, const char* outputName, const TotalStats& totals);
