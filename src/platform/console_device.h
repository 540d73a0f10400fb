// The console device of the console program: the terminal, or the Windows
// console, reached whatever the standard streams are, so that redirecting
// them never reaches the dialogue.  Where the process has none (a batch job,
// a detached process), standard error takes the output and standard input
// gives the keys, without echo.
//
// Outcomes as in files.h: 0, FileInterrupted (a break), or the number of the
// stop report; ConsoleInputEnded when standard input has no more keys.
#pragma once

#include <cstddef>

#include "platform/key.h"

constexpr int ConsoleInputEnded = 100;

// The outcome of a wait for a key after the process was stopped during the
// read and resumed: the screen may have been used meanwhile, and the read
// should show its line again before it waits once more (POSIX job control).
constexpr int ConsoleResumed = -2;

// Opens the console device; false when the process has none.  Called once.
bool OpenConsoleDevice();

// Writes text, shown at once; each "\n" is shown as a line end.  Under POSIX
// job control, a process in the background of its terminal holds back the
// open line at the end of the text (a prompt) until its next output, or until
// its next read has the foreground.
int WriteToConsole(const char* text, size_t length);

// The modes of a read (keys one by one, no echo, no line editing, no signals
// from keys) hold only between these two; the modes found when the read
// began come back at its end and on every way out.  A process in the
// background of its terminal waits to be brought to the foreground first
// (it is stopped meanwhile) and then shows the line held back for the read;
// the outcome is 0, the number of a failure, or ConsoleResumed when it waited
// although nothing was held back (its line went out before, and should be
// shown again).
int BeginConsoleRead();
void EndConsoleRead();

// Reads one key.  Waits for it; a break that arrives while it waits ends the
// wait with FileInterrupted, a resume after a stop with ConsoleResumed.
int ReadConsoleKey(Key& key);

// Puts back the modes found at start if a read left them changed.  Safe in a
// signal handler or a control handler, and idempotent.
void RestoreConsole();
