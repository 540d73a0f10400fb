// bimix-pool's exact pooling of its files: every file read exactly and
// added to the sums (on several threads, parallel_pool.h), the findings
// told in the order of the files, and the result in the form asked (the
// layout, CSV or JSON; the joined sample's statistics or the pooled
// within-group ones) written with every digit correct.
#pragma once

#include <string>
#include <vector>

#include "pooltool/options.h"

// Runs the pooling of files (names: the variables' names for a table, or
// empty); gives the exit code.
int RunExactPool(const PoolOptions& options, const std::vector<std::string>& files,
                 const std::vector<std::string>& names);
