// The exact pooling of the files (see exact_run.h):
//
//   1  for each file in turn: open it, read its elements exactly (the first
//      file, without -n, to the end of its data, which gives n), check its
//      size (and with --check its statistics), add it to the sums, close it
//   2  the pooled moments; a total of 1, or (n >= 2) a variable without
//      spread, is an error
//   3  the text of the result in memory (exact/exact_totals.h), then to its
//      place
//
// Nothing is written before every file has been read and pooled.
#include "pooltool/exact_run.h"

#include <memory>
#include <string>
#include <vector>

#include "exact/exact_totals.h"
#include "exact/sample_check.h"
#include "exact/sample_input.h"
#include "platform/break_event.h"
#include "pooltool/element_names.h"
#include "pooltool/input_faults.h"
#include "pooltool/pool_output.h"
#include "pooltool/report.h"
#include "statsfile/layout.h"
#include "stop/stop.h"

namespace {

// The size of a sample: a whole number >= 1 of at most 19 digits.
bool SampleSize(const char* name, int n, const ExactNumber& number, const InputFault& last, BigInteger& size) {
  const std::string what = FileLabel(name) + ": " + ElementName(n, uint64_t(LayoutElementCount(n))) + " '" +
                           TokenText(last.Token, last.TokenLength) + "'";
  switch (SampleSizeOf(number, size)) {
    case SizeProblem::None: return true;
    case SizeProblem::NotWhole: Say(what + " is not a whole number of at least 1"); return false;
    case SizeProblem::TooLarge:
      Say(what + " is too large (sizes below 10^" + std::to_string(MaxSizeDigits) + ")");
      return false;
  }
  return false;
}

// --check's report of a finding: the file, the element and what is wrong.
struct CheckedFile {
  const char* Name;
  int Variables;
};

void SayFinding(void* context, const SampleFinding& finding) {
  const CheckedFile& file = *static_cast<const CheckedFile*>(context);
  Say(FileLabel(file.Name) + ": " +
      (finding.Element != 0 ? ElementName(file.Variables, finding.Element) + ": " : std::string()) + finding.What);
}

}  // namespace

int RunExactPool(const PoolOptions& options) {
  int n = options.Variables;
  ExactTotals totals;
  std::vector<ExactNumber> elements;
  InputFault fault;
  bool impossible = false;
  std::unique_ptr<SampleInput> input(new SampleInput);
  SampleInput& Input = *input;

  // Step 1.
  for (size_t f = 0; f < options.Files.size(); ++f) {
    const char* name = options.Files[f];
    if (BreakRaised()) Halt(ExitBreak);
    if (!OpenReported(Input, name)) return ExitInputOrOutput;
    const bool inferring = n < 0;
    const int64_t limit = LayoutElementCount(MaxPoolVariables);
    const bool read = ReadElements(Input, inferring ? -1 : LayoutElementCount(n), limit, elements, fault);
    const int outcome = CloseSampleInput(Input);
    if (!read) {
      ReportInputFault(name, n, MaxPoolVariables, fault);
      return ExitInputOrOutput;
    }
    if (outcome != 0) {
      Say(FileLabel(name) + ": cannot close: " + OutcomeText(outcome));
      return ExitInputOrOutput;
    }
    if (inferring && !VariablesFromCount(name, elements.size(), MaxPoolVariables, n)) return ExitInputOrOutput;
    if (f == 0) StartExactTotals(totals, n);
    BigInteger size;
    if (!SampleSize(name, n, elements[size_t(LayoutElementCount(n) - 1)], fault, size)) return ExitInputOrOutput;
    CheckedFile checked{name, n};
    if (options.Check && !CheckSample(n, elements, size, SayFinding, &checked)) impossible = true;
    AddExactTotals(totals, elements, size);
  }
  if (impossible) return ExitInputOrOutput;

  // Steps 2 and 3.
  std::string text;
  int variable = 0;
  switch (FormatExactTotals(totals, options.Decimals, text, &variable)) {
    case TotalsProblem::None: break;
    case TotalsProblem::TotalOfOne:
      Say("the total size is 1: there is no sample standard deviation");
      return ExitInputOrOutput;
    case TotalsProblem::NoSpread:
      Say("variable " + std::to_string(variable) +
          " has no spread (its pooled variance is 0): its correlations are undefined");
      return ExitInputOrOutput;
  }
  const BigInteger& count = ExactTotalSize(totals);
  if (count > 65535)
    Say("warning: the total size " + count.str() + " exceeds 65535, and BimixD reads sizes as 16-bit counts");
  return WritePoolOutput(options.Output, text.data(), text.size()) ? ExitSuccess : ExitInputOrOutput;
}
