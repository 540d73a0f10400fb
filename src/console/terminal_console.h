// The console of the console program: the system's console device (the
// controlling terminal, the Windows console), or, when the process has none
// (a batch job), standard error for output and standard input for input,
// without echo.
#pragma once

#include "console/console.h"

extern const ConsoleOps TerminalConsole;
