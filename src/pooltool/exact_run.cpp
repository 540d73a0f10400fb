// The exact pooling of the files (see exact_run.h):
//
//   1  every file read and added to the sums (parallel_pool.h); the first
//      failure ends the run, after the findings of the files before it
//   2  with --check, impossible statistics in any file: nothing written
//   3  the result's text (bimix_pool_format_as), then to its place
//
// Nothing is written before every file has been read and pooled.
#include "pooltool/exact_run.h"

#include <memory>

#include "platform/process.h"
#include "pooltool/messages.h"
#include "pooltool/parallel_pool.h"
#include "pooltool/tool_run.h"

namespace {

// The format's note: the total beyond BimixD's 16-bit counts.
void SayWarning(void* context, const bimix_finding* finding) {
  if (!*static_cast<const bool*>(context)) Say(FindingMessage(*finding));
}

int FormOf(OutputForm form) {
  return form == OutputForm::Csv ? BIMIX_FORM_CSV : form == OutputForm::Json ? BIMIX_FORM_JSON : BIMIX_FORM_LAYOUT;
}

}  // namespace

int RunExactPool(const PoolOptions& options, const std::vector<std::string>& files,
                 const std::vector<std::string>& names) {
  // Step 1.
  ParallelPooling pooling;
  pooling.Variables = options.Variables;
  pooling.Check = options.Check;
  pooling.Jobs = options.Jobs > 0 ? options.Jobs : ProcessorCount();
  pooling.Interrupted = BreakAsked;
  PoolInParallel(files, pooling);
  for (const KeptFinding& finding : pooling.Findings)
    if (finding.Severity != BIMIX_WARNING || !options.Quiet) Say(finding.Message);
  if (pooling.Failed) return ReportFailure(pooling.Error);
  struct PoolFree {
    void operator()(bimix_pool* pool) const { bimix_pool_free(pool); }
  };
  const std::unique_ptr<bimix_pool, PoolFree> pool(pooling.Pool);

  // Step 2.
  if (const uint64_t impossible = bimix_pool_impossible(pool.get()); impossible != 0) {
    Say(std::to_string(impossible) + (impossible == 1 ? " impossible statistic" : " impossible statistics") +
        " found: nothing is written");
    return ExitInputOrOutput;
  }

  // Step 3.
  const int n = bimix_pool_variables(pool.get());
  std::vector<const char*> given;
  if (!names.empty()) {
    if (names.size() != size_t(n)) {
      Say(std::string(options.NamesGiven ? "--names" : "--names-from") + " gives " + std::to_string(names.size()) +
          (names.size() == 1 ? " name" : " names") + ", and the files have " + std::to_string(n) +
          (n == 1 ? " variable" : " variables"));
      return ExitUsage;
    }
    for (const std::string& name : names) given.push_back(name.c_str());
  }
  bool quiet = options.Quiet;
  const bimix_hooks hooks{BreakAsked, SayWarning, &quiet};
  bimix_pool_set_hooks(pool.get(), &hooks);
  const char* text = nullptr;
  size_t length = 0;
  bimix_error error;
  if (bimix_pool_format_as(pool.get(), FormOf(options.Form), options.Within ? BIMIX_WITHIN : BIMIX_JOINED,
                           options.Decimals, given.empty() ? nullptr : given.data(), &text, &length,
                           &error) != BIMIX_OK) {
    if (error.kind != BIMIX_BAD_ARGUMENT) return ReportFailure(error);
    Say(std::string(options.NamesGiven ? "--names" : "--names-from") + ": " + error.detail);
    return ExitUsage;
  }
  return WriteResult(options.Output, text, length);
}
