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

#include <string>
#include <vector>

#include "exact/exact_totals.h"
#include "exact/sample_input.h"
#include "platform/break_event.h"
#include "pooltool/element_names.h"
#include "pooltool/pool_output.h"
#include "pooltool/report.h"
#include "pooltool/sample_check.h"
#include "runtime/stop.h"

namespace {

SampleInput Input;

std::string TokenText(const uint8_t* token, size_t length) {
  std::string text;
  for (size_t k = 0; k < length; ++k) {
    const uint8_t c = token[k];
    if (c >= 127) {
      static const char hex[] = "0123456789ABCDEF";
      text += "\\x";
      text += hex[c >> 4];
      text += hex[c & 15];
    } else {
      text += char(c);
    }
  }
  return text;
}

void ReportInputFault(const char* name, int n, const InputFault& fault) {
  const std::string where = FileLabel(name) + ": " + ElementName(n, fault.Element) + ", at byte " +
                            std::to_string(fault.Offset) + ": ";
  switch (fault.Kind) {
    case InputFaultKind::ReadFailed:
      if (fault.SystemError == FileInterrupted) Halt(ExitBreak);
      Say(FileLabel(name) + ": cannot read: " + OutcomeText(fault.SystemError));
      return;
    case InputFaultKind::Missing:
      Say(where + "not enough elements" + (n >= 0 ? " (is the number of variables right?)" : ""));
      return;
    case InputFaultKind::Malformed:
      Say(where + "not a number: '" + TokenText(fault.Token, fault.TokenLength) + "'");
      return;
    case InputFaultKind::None:
      Say(FileLabel(name) + ": more than " + std::to_string(ElementCount(MaxPoolVariables)) +
          " elements: give the number of variables with -n");
      return;
  }
}

// The size of a sample: a whole number >= 1 of at most 19 digits.
bool SampleSize(const char* name, int n, const ExactNumber& number, const InputFault& last, BigInteger& size) {
  const std::string what = FileLabel(name) + ": " + ElementName(n, uint64_t(ElementCount(n))) + " '" +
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

// n from the element count of the first file: (n + 1)^2 elements.
bool InferVariables(const char* name, size_t count, int& n) {
  for (int v = 0; v <= MaxPoolVariables; ++v) {
    if (size_t(v + 1) * size_t(v + 1) == count) {
      n = v;
      return true;
    }
  }
  Say(FileLabel(name) + ": its " + std::to_string(count) +
      " elements are not (n + 1)^2 for a number of variables n: give it with -n");
  return false;
}

}  // namespace

int RunExactPool(const PoolOptions& options) {
  int n = options.Variables;
  ExactTotals totals;
  std::vector<ExactNumber> elements;
  InputFault fault;
  bool impossible = false;

  // Step 1.
  for (size_t f = 0; f < options.Files.size(); ++f) {
    const char* name = options.Files[f];
    if (BreakRaised()) Halt(ExitBreak);
    int outcome = OpenSampleInput(Input, name);
    if (outcome == FileInterrupted) Halt(ExitBreak);
    if (outcome != 0) {
      Say(FileLabel(name) + ": cannot open: " + OutcomeText(outcome));
      return ExitInputOrOutput;
    }
    const bool inferring = n < 0;
    const int64_t limit = ElementCount(MaxPoolVariables);
    const bool read = ReadElements(Input, inferring ? -1 : ElementCount(n), limit, elements, fault);
    outcome = CloseSampleInput(Input);
    if (!read) {
      ReportInputFault(name, n, fault);
      return ExitInputOrOutput;
    }
    if (outcome != 0) {
      Say(FileLabel(name) + ": cannot close: " + OutcomeText(outcome));
      return ExitInputOrOutput;
    }
    if (inferring && !InferVariables(name, elements.size(), n)) return ExitInputOrOutput;
    if (f == 0) StartExactTotals(totals, n);
    BigInteger size;
    if (!SampleSize(name, n, elements[size_t(ElementCount(n) - 1)], fault, size)) return ExitInputOrOutput;
    if (options.Check && !CheckSample(name, n, elements, size)) impossible = true;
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
