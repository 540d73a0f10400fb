// The controlling terminal as the console device: opened as /dev/tty, so that
// redirecting standard input or output never reaches the dialogue.  It is in
// raw mode only while a read is in progress; the modes found when the read
// began come back after it and on every way out (exit steps, fatal signals, a
// stop with Ctrl-Z).
//
// Job control: a run in the background changes nothing on the terminal.  A
// read begins only in the terminal's foreground: a background job is stopped
// by SIGTTOU before it changes the modes (unless SIGTTOU is ignored or held,
// where the system lets the change through) and goes on once it is brought to
// the foreground.  A job stopped during a read gets the modes back while it
// is stopped, and raw mode again only when it is resumed in the foreground;
// resumed in the background, its read is stopped again by SIGTTOU until it
// is brought to the foreground.  SIGTSTP, SIGCONT and the signals that end the
// process are held while the modes and the flag that records them change.
#pragma once

// Opens the controlling terminal; false when the process has none.
bool OpenTerminal();

int TerminalFd();

// Raw mode for one read (no echo, no line discipline, no signals from keys,
// no output processing), and back.  EnterRawMode first waits for the
// foreground; a terminal that cannot be had (an orphaned background job)
// stops the run with the system's error number.
void EnterRawMode();
void LeaveRawMode();

// Waits until the process is in the terminal's foreground: a background job
// is stopped by SIGTTOU meanwhile.  A read that was resumed in the background
// waits here before it waits for a key.
void AwaitForeground();

// True when a line end must be written as CR LF: the terminal is raw now, or
// its own modes do not turn LF into CR LF.  Otherwise LF alone reaches the
// screen as CR LF.
bool TerminalNeedsCarriageReturn();

// True once after the process was stopped during a read and resumed in the
// foreground: the screen may have been used meanwhile, and the read should
// show its prompt and typed text again.
bool TakeResumedDuringRead();

// Puts back the modes found when the read began if the terminal carries the
// raw modes of this process.  Async-signal-safe and idempotent.
void RestoreTerminal();
