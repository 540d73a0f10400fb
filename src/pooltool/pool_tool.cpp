// bimix-pool's entry (see pool_tool.h).
#include "pooltool/pool_tool.h"

#include <string>

#include "platform/break_event.h"
#include "platform/process.h"
#include "pooling/float_env.h"
#include "pooltool/chain_run.h"
#include "pooltool/exact_run.h"
#include "pooltool/options.h"
#include "pooltool/report.h"
#include "runtime/standard_write.h"
#include "stop/stop.h"

namespace {

const char HelpText[] =
    "Usage: bimix-pool [OPTIONS] FILE...\n"
    "Pool the sample statistics files FILE... (means, standard deviations,\n"
    "correlation matrix, sample size) into the statistics of the joined sample,\n"
    "exactly, and write them in the same layout.  An empty FILE or - reads\n"
    "standard input.\n"
    "\n"
    "  -n, --variables N   the number of variables, 0 to 500 (default: inferred\n"
    "                      from the first file, which then holds (N+1)^2 numbers)\n"
    "  -d, --decimals D    decimals of the fixed form, 1 to 26 (default 10)\n"
    "  -o, --output FILE   write the result to FILE (default: standard output)\n"
    "      --chain         the bytes of a chain of BimixD runs (at least two\n"
    "                      files, at most 50 variables)\n"
    "      --check         report impossible statistics in the files; exit 1 if any\n"
    "  -h, --help          show this help and exit\n"
    "      --version       show the version and exit\n"
    "\n"
    "Exit status: 0 success, 1 a problem with an input or the output, 2 a usage\n"
    "error; with --chain a step that stops exits with its run-time error number.\n";

void WriteOut(const std::string& text) { WriteWholeToStandard(StandardStream::Output, text.data(), text.size()); }

}  // namespace

void RunPoolTool(int argc, char** argv) {
  StartProcessServices();
  InstallBreakHandler();
  InitFloatEnvironment();
  const ProgramParameters given = ObtainProgramParameters(argc, argv);
  PoolOptions options;
  std::string problem;
  switch (ParsePoolOptions(given.Count, given.Values, options, problem)) {
    case OptionsOutcome::Help: WriteOut(HelpText); Halt(ExitSuccess);
    case OptionsOutcome::Version: WriteOut("bimix-pool " BIMIX_VERSION_TEXT "\n"); Halt(ExitSuccess);
    case OptionsOutcome::UsageError:
      Say(problem);
      Say("try 'bimix-pool --help' for more information");
      Halt(ExitUsage);
    case OptionsOutcome::Run: break;
  }
  Halt(options.Chain ? RunChain(options) : RunExactPool(options));
}
