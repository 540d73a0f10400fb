// Acting on the break (see break_action.h).  The action is the programs'
// process's one: set by its console at start-up.
#include "stop/break_action.h"

#include "platform/break_event.h"
#include "stop/stop.h"

namespace {

BreakAction Action = nullptr;

}  // namespace

void SetBreakAction(BreakAction action) { Action = action; }

void ActOnBreak() {
  ClearBreak();
  if (Action != nullptr) Action();
  Halt(255);
}

void ActOnPendingBreak() {
  if (BreakRaised()) ActOnBreak();
}
