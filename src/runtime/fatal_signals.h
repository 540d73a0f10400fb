// Clean-up that must also run when the process is ended by a signal from
// outside (SIGTERM, SIGHUP, SIGQUIT): the terminal's modes, a half-written
// temporary file.  Each clean-up must be async-signal-safe and idempotent.
#pragma once

using SignalCleanup = void (*)();

// Registers a clean-up (at most a handful).
void AddSignalCleanup(SignalCleanup cleanup);

// Installs the handlers: they run every clean-up, then end the process by the
// same signal with its default action.
void InstallFatalSignalHandlers();
