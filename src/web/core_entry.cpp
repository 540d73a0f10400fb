// The WebAssembly module's own entry points, beside the library's calls
// (include/bimix.h), which the module exports as they are: the programs
// themselves, for the Node wrappers and for a page that runs them.
//
//   bimix_run_program   BimixD itself, with its parameters
//   bimix_run_pool_tool bimix-pool itself, with its parameters
//
// A program's run ends the process, and in this room the end of the process
// is the end of the host's call (platform/enclosed_run.h): a jump back to it.
// BimixD's run keeps its state in the driver's static records, plain data
// (driver/run.cpp checks its record, and the records below are checked
// here), and holds no object with a destructor on its frames: the
// module is built with C++ exceptions, and a frame with a destructor would
// take the jump for one and trap, which the Node wrapper's cases of every
// stop of the program would show (tests/web/node_wrapper_test.py).  So the
// jump skips nothing.  A host gives each run a fresh instance of the module,
// as each run of a program is a fresh process whose records start at zero;
// the library's calls return normally and may share one instance.
//
// bimix-pool's run returns its exit code and never ends the process, so it
// runs outside the enclosed run, and its frames unwind as any call's do.
#include <type_traits>

#include "driver/run.h"
#include "platform/enclosed_run.h"
#include "pooling/stats.h"
#include "pooltool/pool_tool.h"
#include "programs/console_program.h"
#include "statsfile/text_input.h"

namespace {

// The records of BimixD's run, which the jump at its end leaves as they are.
static_assert(std::is_trivially_destructible_v<SampleStats> && std::is_trivially_destructible_v<TotalStats> &&
              std::is_trivially_destructible_v<TextInput>);

struct ProgramCall {
  int Argc;
  char** Argv;
};

void RunProgram(void* context) {
  const ProgramCall& call = *static_cast<ProgramCall*>(context);
  Run(ConsoleProgram, call.Argc, call.Argv);
}

}  // namespace

extern "C" {

// Runs BimixD with argv[0..argc) (argv[argc] is null); gives its exit code.
int bimix_run_program(int argc, char** argv) {
  ProgramCall call{argc, argv};
  return RunEnclosed(RunProgram, &call);
}

// Runs bimix-pool with argv[0..argc); gives its exit code, which its run
// returns.
int bimix_run_pool_tool(int argc, char** argv) { return RunPoolTool(argc, argv); }

}  // extern "C"
