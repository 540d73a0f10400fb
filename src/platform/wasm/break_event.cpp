// The break in the WebAssembly room (see break_event.h): a host runs the core
// to its end in one call and has no way to interrupt it, so no break is ever
// raised.
#include "platform/break_event.h"

void InstallBreakHandler() {}

bool BreakRaised() { return false; }

void ClearBreak() {}

intptr_t BreakWakeHandle() { return -1; }

void DrainBreakWake() {}
