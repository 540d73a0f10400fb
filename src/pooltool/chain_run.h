// bimix-pool --chain: the chain of BimixD runs
//
//   BimixD n f1 f2 t;  BimixD n t f3 t y;  ...;  BimixD n t fk t y
//
// in one process, through the programs' own read stage, pooling and format:
// each step's total is formatted as BimixD writes it and read back as BimixD
// reads it, in memory.  The result is the bytes of the chain's last total.
// A step that stops ends the run with its run-time stop report (on standard
// error), a line naming the step, and its number as the exit code; nothing
// is written.
#pragma once

#include "pooltool/options.h"

int RunChain(const PoolOptions& options);
