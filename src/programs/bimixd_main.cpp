// BimixD: the console program.  Its console is the controlling terminal.
#include "console/terminal_console.h"
#include "driver/finish.h"
#include "driver/run.h"
#include "pooling/float_env.h"

namespace {

const Deliverable ConsoleProgram = {
    50,                  // MaxItems
    &TerminalConsole,    // Console
    InitFloatEnvironment,
    nullptr,             // the stop report goes to standard output
    FinishConsoleRun,
};

}  // namespace

int main(int argc, char** argv) { Run(ConsoleProgram, argc, argv); }
