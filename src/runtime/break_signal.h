// The break: Ctrl-C typed at the console or an interrupt from outside.  The
// platform's handler only raises a flag (platform/break_event.h); the console
// acts on it at its next read or write, where it shows "^C" and ends the run
// with exit code 255.
#pragma once

// True when a break is waiting to be acted on.
bool BreakPending();

// What acting on a break does; the console registers its own.  Without one,
// a break is a plain halt with exit code 255.
using BreakAction = void (*)();
void SetBreakAction(BreakAction action);

[[noreturn]] void ActOnBreak();

// After every block that a read of a file takes in: the console's own
// service first (the window handles its events there, so that its break keys
// reach the run), then a pending break is acted on.  A file that never ends
// (/dev/zero, an endless pipe) can so always be left with a break.
void ServiceBetweenBlocks();
using BlockService = void (*)();
void SetBlockService(BlockService service);
