// The write stage as the programs' driver ends a run with it, for the tests
// of the rooms' output files: a failure is the run-time stop report with its
// number, a break before the commit point the end with exit code 255.
#pragma once

#include <memory>

#include "platform/break_event.h"
#include "platform/files.h"
#include "statsfile/writer.h"
#include "stop/break_action.h"
#include "stop/stop.h"

inline void WriteTotals(int n, const char* name, const TotalStats& totals) {
  static const InterruptHook breaks{[](void*) { return BreakRaised(); }, nullptr};
  std::unique_ptr<TextOutput> file(new TextOutput);
  const Outcome written = WriteTotals(*file, SystemFileOperations, breaks, n, name, totals);
  if (written.Kind == OutcomeKind::Break) ActOnBreak();
  if (!written.Ok()) RunStop(written.Number);
}
