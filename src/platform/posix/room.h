// What the files of the POSIX room share among themselves (nothing above the
// platform floor includes this).
#pragma once

#include <csignal>

// Clean-up that must also run when the process is ended by a signal from
// outside: the terminal's modes, an unfinished temporary file.  Every signal
// that can be caught and whose default action ends the process (with or
// without a core) is handled, except SIGINT (the break), SIGFPE (the fault
// trap), and SIGPIPE and SIGXFSZ (ignored, so that the write that meets them
// fails with its own stop).  Each clean-up must be async-signal-safe and
// idempotent.
using SignalCleanup = void (*)();

// Registers a clean-up (at most a handful).
void AddSignalCleanup(SignalCleanup cleanup);

// Runs every clean-up, newest first (from a handler).
void RunSignalCleanups();

// Calls act for every handled signal.
void ForEachEndingSignal(void (*act)(int signal, void* context), void* context);

// Installs the handlers: they run every clean-up, newest first, then end the
// process by the same signal with its default action.
void InstallFatalSignalHandlers();

// The handled signals, and with them SIGTSTP and SIGCONT.  Holding them keeps
// a change and the flag that records it together: the terminal's modes and
// whether they are raw, a temporary file and the note that it exists.
void HoldEndingSignals(sigset_t& previous);
void ReleaseEndingSignals(const sigset_t& previous);

// Adds the handled signals to set.
void AddEndingSignals(sigset_t& set);

// Adds the handled signals and SIGTSTP and SIGCONT to set: what every handler
// of the room holds while it runs, and what HoldEndingSignals holds.
void AddHeldDuringHandlers(sigset_t& set);

// The handler of SIGINT: raises the break flag and wakes a wait
// (async-signal-safe).
void OnBreakSignal(int signal);

// Holds the standard stream numbers of a process started without them (see
// files.h).
void SecureStandardStreams();

// The output file operations of the table in files.h (output_file.cpp).
struct OpenedOutput;
int CreateOutput(const char* name, OpenedOutput& output);
int BeginDirectOutput(OpenedOutput& output);
int CommitOutput(OpenedOutput& output);
void AbandonOutput(OpenedOutput& output);
// Takes away what an unfinished output left (the temporary file, and a file
// that the first open made) where the process ends before the commit point
// by a way that did not abandon it, such as the stop of an arithmetic
// fault; after the commit point it leaves everything as it is.
void RemoveUnfinishedOutput();
