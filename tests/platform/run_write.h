// The write stage as the programs' driver ends a run with it, for the tests
// of the rooms' output files: a temporary file that the output left behind
// is named on standard error, then a failure is the run-time stop report
// with its number, a break the end with exit code 255.
#pragma once

#include <memory>

#include "driver/leftover_line.h"
#include "platform/break_event.h"
#include "platform/files.h"
#include "statsfile/writer.h"
#include "stop/break_action.h"
#include "stop/stop.h"

inline void WriteTotals(int n, const char* name, const TotalStats& totals) {
  static const InterruptHook breaks{[](void*) { return BreakRaised(); }, nullptr};
  std::unique_ptr<TextOutput> file(new TextOutput);
  const Outcome written = WriteTotals(*file, SystemFileOperations, breaks, n, name, totals);
  TellOutputLeftover(*file, name);
  if (written.Kind == OutcomeKind::Break) ActOnBreak();
  if (!written.Ok()) RunStop(written.Number);
}
