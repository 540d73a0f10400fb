// BimixD's properties (see console_program.h).  Its console is the
// controlling terminal.
#include "programs/console_program.h"

#include "console/terminal_console.h"
#include "driver/finish.h"

const Deliverable ConsoleProgram = {
    50,                       // MaxItems
    &TerminalConsole,         // Console
    FaultPlace::AtOperation,  // a fault's report names the faulting operation
    nullptr,                  // the stop report goes to standard output
    FinishConsoleRun,
};
