// What the files of the Windows room share among themselves (nothing above
// the platform floor includes this).
#pragma once

#include <windows.h>

// A clean-up for the console's close, log-off and shutdown (and the end of
// the process by them): the console's modes, a half-written temporary file.
// Each runs on the system's control thread, must be idempotent and must not
// wait for the main thread.
using EndCleanup = void (*)();
void AddEndCleanup(EndCleanup cleanup);
// Runs them, the last added first, as the close of the console does.
void RunEndCleanups();

// Registers the control handler of the break and of the ending events.
void InstallControlHandler();

// Signalled while a break is raised: a wait for a key waits on it too.
HANDLE BreakWakeEvent();

// Holds the standard streams of a process started without them (files.h).
void SecureStandardHandles();

// True for a handle whose reads and writes may wait for another program (a
// pipe, a console, a device).
bool MayWait(HANDLE file);

// Reads (or writes) up to size bytes of file, waiting for the break at the
// same time: FileInterrupted when a break came first, else 0 with the bytes
// moved and the system's error code (0 for success).
int TransferWaking(HANDLE file, void* bytes, DWORD size, bool writing, DWORD& moved, DWORD& error);

// The standard stream's handle (the null device for a stream the process
// was started without).
HANDLE StandardHandle(int stream);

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
