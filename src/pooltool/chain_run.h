// bimix-pool --chain: the chain of BimixD runs
//
//   BimixD n f1 f2 t;  BimixD n t f3 t y;  ...;  BimixD n t fk t y
//
// through the core's chain (bimix_chain), whose steps read, pool and write
// as the runs do.  The result is the bytes of the chain's last total.  A
// step that stops ends the run with the core's message after the step's
// name, and the exit code of its stop (the run-time error number); nothing
// is written.
#pragma once

#include <string>
#include <vector>

#include "pooltool/options.h"

int RunChain(const PoolOptions& options, const std::vector<std::string>& files);
