// The break: Ctrl-C typed at the console or an interrupt signal from outside.
// The signal handler only raises a flag; the console acts on it at its next
// read or write, where it shows "^C" and ends the run with exit code 255.
#pragma once

#include <csignal>

// Installs the SIGINT handler that raises the flag (without SA_RESTART, so a
// blocking read returns and can look at the flag).
void InstallBreakSignal();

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

// The reading end of a pipe that the break signal writes a byte to, so that a
// loop that waits for events of its own (the window's) wakes up for a break
// that came just before its wait; made on the first call.  -1 when no pipe
// can be made.
int BreakWakeFd();

// Takes the bytes the break signal wrote.
void DrainBreakWake();
