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
