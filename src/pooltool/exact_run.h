// bimix-pool's exact pooling of its files: read each one, add it to the
// exact sums, and write the result with every digit correct.
#pragma once

#include "pooltool/options.h"

// Runs the pooling; gives the exit code.
int RunExactPool(const PoolOptions& options);
