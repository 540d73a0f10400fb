// The controlling terminal as the console device: opened as /dev/tty, so that
// redirecting standard input or output never reaches the dialogue.  It is in
// raw mode only while a read is in progress; the modes found at start come
// back after every read and on every way out (exit steps, fatal signals, a
// stop with Ctrl-Z).
#pragma once

// Opens the controlling terminal; false when the process has none.
bool OpenTerminal();

int TerminalFd();

// Raw mode for one read (no echo, no line discipline, no signals from keys,
// no output processing), and back.
void EnterRawMode();
void LeaveRawMode();

// True when a line end must be written as CR LF: the terminal is raw now, or
// its own modes do not turn LF into CR LF.  Otherwise LF alone reaches the
// screen as CR LF.
bool TerminalNeedsCarriageReturn();

// Puts back the modes found at start if a read left the terminal raw.
// Async-signal-safe and idempotent.
void RestoreTerminal();
