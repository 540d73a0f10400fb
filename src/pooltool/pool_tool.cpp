// bimix-pool's entry (see pool_tool.h).  The program stands on the core's
// public API (bimix.h) alone; of the platform it takes only what a process
// needs: its start, its parameters, the break, the standard streams.
#include "pooltool/pool_tool.h"

#include <string>
#include <vector>

#include "platform/break_event.h"
#include "platform/process.h"
#include "pooltool/chain_run.h"
#include "pooltool/exact_run.h"
#include "pooltool/messages.h"
#include "pooltool/name_lists.h"
#include "pooltool/options.h"
#include "pooltool/tool_run.h"

namespace {

const char HelpText[] =
    "Usage: bimix-pool [OPTIONS] FILE...\n"
    "Pool the sample statistics files FILE... (means, standard deviations,\n"
    "correlation matrix, sample size) of independent samples of the same\n"
    "variables exactly, and write the statistics of the joined sample.  An\n"
    "empty FILE or - reads standard input.\n"
    "\n"
    "What is written: by default the statistics of all samples joined into one:\n"
    "the means, the standard deviations with divisor N - 1 (N the total size),\n"
    "the correlations of the joined sample, the total size.  With --within, the\n"
    "pooled within-group statistics instead: the standard deviations\n"
    "sqrt(sum (N_f - 1) s_f^2 / (N - k)) of the k samples, the correlations of\n"
    "the pooled within-group covariance matrix (divisor N - k), the means and\n"
    "the size of all joined.\n"
    "\n"
    "  -n, --variables N      the number of variables, 0 to 500 (default: from\n"
    "                         the first file, which then holds (N+1)^2 numbers)\n"
    "  -d, --decimals D       decimals of every value, 1 to 26 (default 10)\n"
    "  -o, --output FILE      write the result to FILE (default: standard output)\n"
    "      --format FORM      text (the layout of the files, the default), csv\n"
    "                         (a row per variable, with the covariances) or json\n"
    "      --names A,B,...    the variables' names in csv and json (default x1,...)\n"
    "      --names-from FILE  the same from FILE, one name a line\n"
    "      --within           the pooled within-group statistics (see above)\n"
    "      --files-from FILE  pool the files named in FILE too, one a line (- for\n"
    "                         standard input)\n"
    "  -0, --null             the names in the --files-from list end with NUL\n"
    "  -j, --jobs N           read N files at once (default: the processors);\n"
    "                         the result is the same for every N\n"
    "      --check            report impossible statistics in the files, knowing\n"
    "                         that written numbers are rounded; exit 1 if any\n"
    "      --chain            the bytes of a chain of BimixD runs (at least two\n"
    "                         files, at most 50 variables)\n"
    "  -q, --quiet            write no warnings\n"
    "  -h, --help             show this help and exit\n"
    "      --version          show the version and exit\n"
    "\n"
    "Exit status: 0 success, 1 a problem with an input or the output, 2 a usage\n"
    "error, 130 interrupted; with --chain a step that stops exits with its\n"
    "run-time error number.\n";

// The help or the version on standard output, written as a result is: a
// failed write is said and exits 1.
int WriteOut(const std::string& text) { return WriteResult("", text.data(), text.size()); }

int UsageError(const std::string& problem) {
  Say(problem);
  Say("try 'bimix-pool --help' for more information");
  return ExitUsage;
}

}  // namespace

int RunPoolTool(int argc, char** argv) {
  StartProcessServices();
  InstallBreakHandler();
  const ProgramParameters given = ObtainProgramParameters(argc, argv);
  PoolOptions options;
  std::string problem;
  switch (ParsePoolOptions(given.Count, given.Values, options, problem)) {
    case OptionsOutcome::Help: return WriteOut(HelpText);
    case OptionsOutcome::Version: return WriteOut("bimix-pool " BIMIX_VERSION_TEXT "\n");
    case OptionsOutcome::UsageError: return UsageError(problem);
    case OptionsOutcome::Run: break;
  }
  std::vector<std::string> files = options.Files;
  bimix_error error;
  if (options.FilesFromGiven && !ReadFileList(options.FilesFrom, options.NulSeparated, files, error)) {
    if (error.kind == BIMIX_INTERRUPTED) return ExitBreak;
    Say(ErrorMessage(error));
    return ExitInputOrOutput;
  }
  if (!CheckPoolFiles(options, files, problem)) return UsageError(problem);
  std::vector<std::string> names;
  if (options.NamesGiven) names = SplitNames(options.Names, ',');
  if (options.NamesFromGiven && !ReadNameList(options.NamesFrom, names, error)) {
    if (error.kind == BIMIX_INTERRUPTED) return ExitBreak;
    Say(ErrorMessage(error));
    return ExitInputOrOutput;
  }
  if ((options.NamesGiven || options.NamesFromGiven) && names.empty())
    return UsageError(std::string(options.NamesGiven ? "--names" : "--names-from") + " gives no name");
  return options.Chain ? RunChain(options, files) : RunExactPool(options, files, names);
}
