// Acting on the break: Ctrl-C typed at the console or an interrupt from
// outside.  The platform's handler only raises a flag (platform/break_event.h);
// the console acts on it at its next read or write, and the driver where a
// stage gave back a break (a read or write it interrupted, a block between
// which it was asked for): the console's own action ("^C" and a line end on
// the terminal), then the end of the run with exit code 255.
#pragma once

// What acting on a break does before the end; the console registers its own.
// Without one, a break is a plain halt with exit code 255.
using BreakAction = void (*)();
void SetBreakAction(BreakAction action);

[[noreturn]] void ActOnBreak();

// Acts on a break when one was raised and not yet acted on.
void ActOnPendingBreak();
