// Acting on the break (see break_signal.h).
#include "runtime/break_signal.h"

#include "platform/break_event.h"
#include "runtime/stop.h"

namespace {

// Both stay null until registered, and each is tested before its call.
BreakAction Action = nullptr;
BlockService Service = nullptr;

}  // namespace

bool BreakPending() { return BreakRaised(); }

void SetBreakAction(BreakAction action) { Action = action; }

void ActOnBreak() {
  // Cleared first, so that the action's own work does not meet the same break again.
  ClearBreak();
  if (Action != nullptr) Action();
  // Reached when no action is registered or the action returns.
  Halt(255);
}

void SetBlockService(BlockService service) { Service = service; }

void ServiceBetweenBlocks() {
  if (Service != nullptr) Service();
  if (BreakRaised()) ActOnBreak();
}
