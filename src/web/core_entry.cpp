// The WebAssembly module's own entry points, beside the library's calls
// (include/bimix.h), which the module exports as they are: the programs
// themselves, for the Node wrappers and for a page that runs them.
//
//   bimix_run_program   BimixD itself, with its parameters
//   bimix_run_pool_tool bimix-pool itself, with its parameters
//
// A program's run ends the process, and in this room the end of the process
// is the end of the host's call (platform/enclosed_run.h): a jump back to it.
// BimixD's run keeps its state in the driver's static records and holds no
// object with a destructor on its frames (driver/run.cpp says so and checks
// what it can), so nothing is skipped by that jump.  A host gives each run a
// fresh instance of the module, as each run of a program is a fresh process
// whose records start at zero; the library's calls return normally and may
// share one instance.
#include "driver/run.h"
#include "platform/enclosed_run.h"
#include "pooltool/pool_tool.h"
#include "programs/console_program.h"

namespace {

struct ProgramCall {
  int Argc;
  char** Argv;
};

void RunProgram(void* context) {
  const ProgramCall& call = *static_cast<ProgramCall*>(context);
  Run(ConsoleProgram, call.Argc, call.Argv);
}

void RunPoolProgram(void* context) {
  const ProgramCall& call = *static_cast<ProgramCall*>(context);
  RunPoolTool(call.Argc, call.Argv);
}

}  // namespace

extern "C" {

// Runs BimixD with argv[0..argc) (argv[argc] is null); gives its exit code.
int bimix_run_program(int argc, char** argv) {
  ProgramCall call{argc, argv};
  return RunEnclosed(RunProgram, &call);
}

// Runs bimix-pool with argv[0..argc); gives its exit code.
int bimix_run_pool_tool(int argc, char** argv) {
  ProgramCall call{argc, argv};
  return RunEnclosed(RunPoolProgram, &call);
}

}  // extern "C"
