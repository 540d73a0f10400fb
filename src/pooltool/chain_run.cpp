// The chain of BimixD runs (see chain_run.h).  The exit code of a stop: the
// run-time error number where the runs stop with one (a malformed number
// 106, the arithmetic's 200, 205, 207, 215, the system's number of a failed
// read); 1 where BimixD stops with a report of its own (a file too short)
// and where a file cannot be opened or its count gives no n; 130 for an
// interrupt.
#include "pooltool/chain_run.h"

#include <memory>

#include "pooltool/messages.h"
#include "pooltool/tool_run.h"

namespace {

struct ChainFree {
  void operator()(bimix_chain* chain) const { bimix_chain_free(chain); }
};

// A file as the step's command line names it.
std::string Word(const std::string& name) { return name.empty() ? std::string("\"\"") : name; }

// The step that stopped, as the chain of runs would run it.
std::string StepText(uint64_t step, int n, const std::vector<std::string>& files) {
  const std::string count = n < 0 ? std::string("n") : std::to_string(n);
  if (step == 1) return "step 1 (BimixD " + count + " " + Word(files[0]) + " " + Word(files[1]) + " t)";
  return "step " + std::to_string(step) + " (BimixD " + count + " t " + Word(files[size_t(step)]) + " t y)";
}

int ExitCodeOf(const bimix_error& error) {
  switch (error.kind) {
    case BIMIX_INTERRUPTED: return ExitBreak;
    case BIMIX_BAD_NUMBER:
    case BIMIX_ARITHMETIC: return error.number;
    case BIMIX_FILE: return error.operation == BIMIX_OP_OPEN ? ExitInputOrOutput : error.number;
    default: return ExitInputOrOutput;
  }
}

}  // namespace

int RunChain(const PoolOptions& options, const std::vector<std::string>& files) {
  const std::unique_ptr<bimix_chain, ChainFree> chain(bimix_chain_new(options.Variables < 0 ? BIMIX_INFER
                                                                                             : options.Variables));
  if (!chain) {
    Say("out of memory");
    return ExitInputOrOutput;
  }
  const bimix_hooks hooks{BreakAsked, nullptr, nullptr};
  bimix_chain_set_hooks(chain.get(), &hooks);
  bimix_error error;
  for (size_t k = 0; k < files.size(); ++k) {
    if (bimix_chain_add_path(chain.get(), files[k].c_str(), &error) == BIMIX_OK) continue;
    const int code = ExitCodeOf(error);
    if (code == ExitBreak) return code;
    // A failure of the file added, as its step meets it; a file that cannot
    // be opened and a first file that gives no n end the chain at once.
    const uint64_t step = bimix_chain_steps(chain.get()) + 1;
    const bool atOnce = (error.kind == BIMIX_FILE && error.operation == BIMIX_OP_OPEN) || k == 0;
    const int n = options.Variables >= 0 ? options.Variables : error.variables;
    Say((atOnce ? std::string() : StepText(step, n, files) + ": ") + ErrorMessage(error));
    return code;
  }
  const char* text = nullptr;
  size_t length = 0;
  if (bimix_chain_format(chain.get(), &text, &length, &error) != BIMIX_OK) return ReportFailure(error);
  return WriteResult(options.Output, text, length);
}
