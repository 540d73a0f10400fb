// The run driver: start-up, the parameters and the dialogue, the checks, and
// the stages in order, to the end of the run.
#pragma once

#include "driver/deliverable.h"

// argv[1..] are the parameters: count, first input, second input, output,
// answer to the overwrite question.  Never returns.
[[noreturn]] void Run(const Deliverable& deliverable, int argc, char** argv);
