// The line on standard error that names a temporary file which the run's
// output left behind (statsfile/leftover_notice.h): the complete totals
// beside a part-written file, or a temporary file that could not be
// removed.  The driver says it once the write stage is over, before the run
// goes on or stops.
#pragma once

#include "statsfile/text_output.h"

// Says the line for file, the output named outputName; nothing when the
// output left nothing behind.
void TellOutputLeftover(const TextOutput& file, const char* outputName);
