// The few properties by which the two programs differ; everything else of a
// run is the same driver.
#pragma once

#include "console/console.h"
#include "stop/fault_stop.h"
#include "stop/stop.h"

struct Deliverable {
  // The capacity of variables: the count check refuses more.
  int MaxItems;
  // The console of the dialogue and of every message.
  const ConsoleOps* Console;
  // Where the report of an arithmetic fault places it.
  FaultPlace FaultReport;
  // How a run-time stop report is shown; null: on standard output.
  StopReporter ShowStopReport;
  // The end of a successful run, after the output file is closed; does not
  // return.
  void (*EndSuccessfulRun)();
};
