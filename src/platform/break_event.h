// The break: Ctrl-C (or Ctrl-Break) at the console, or an interrupt from
// outside.  The system's handler only raises a flag (and wakes a read that
// waits); the layers above act on it at their next console operation.
#pragma once

#include <cstdint>

// Installs the handler: SIGINT on POSIX, the console's Ctrl-C and Ctrl-Break
// events on Windows.
void InstallBreakHandler();

// True when a break was raised and not yet cleared.
bool BreakRaised();
void ClearBreak();

// Something a loop that waits for events of its own (a window's) can also
// wait on, so that it wakes for a break that came just before its wait: the
// reading end of a pipe that the handler writes a byte to on POSIX (-1 when
// none can be made), an event that is signalled while a break is raised on
// Windows.  Made on the first call.
intptr_t BreakWakeHandle();

// Takes what the handler wrote to wake a wait (nothing to do on Windows, where
// ClearBreak resets the event).
void DrainBreakWake();
