// The exact pooling of the files (see exact_run.h):
//
//   1  for each file in turn: open it, read its elements exactly (the first
//      file, without -n, to the end of its data, which gives n), check its
//      size (and with --check its statistics), add it to the sums, close it
//   2  the pooled moments; a total of 1, or (n >= 2) a variable without
//      spread, is an error
//   3  the text of the result in memory, then to its place
//
// Nothing is written before every file has been read and pooled.
#include "pooltool/exact_run.h"

#include <string>
#include <vector>

#include "exact/fast_pool.h"
#include "exact/pool_sums.h"
#include "exact/sample_input.h"
#include "platform/break_event.h"
#include "pooltool/element_names.h"
#include "pooltool/input_faults.h"
#include "pooltool/pool_output.h"
#include "pooltool/report.h"
#include "pooltool/sample_check.h"
#include "runtime/fast_paths.h"
#include "runtime/stop.h"
#include "statsfile/layout.h"

namespace {

// Sizes are whole numbers 1 .. 10^19 - 1 (beyond 2^63 - 1).
constexpr int MaxSizeDigits = 19;

SampleInput Input;

// The size of a sample: a whole number >= 1 of at most 19 digits.
bool SampleSize(const char* name, int n, const ExactNumber& number, const InputFault& last, BigInteger& size) {
  const std::string what = FileLabel(name) + ": " + ElementName(n, uint64_t(ElementCount(n))) + " '" +
                           TokenText(last.Token, last.TokenLength) + "'";
  if (number.Negative || IsZero(number) || number.Exponent < 0) {
    Say(what + " is not a whole number of at least 1");
    return false;
  }
  // (An exponent of 19 or more is too large whatever the digits.)
  if (number.Exponent < MaxSizeDigits) size = MagnitudeDigits(number) * PowerOfTen(number.Exponent);
  if (number.Exponent >= MaxSizeDigits || size >= PowerOfTen(MaxSizeDigits)) {
    Say(what + " is too large (sizes below 10^" + std::to_string(MaxSizeDigits) + ")");
    return false;
  }
  return true;
}

// The layout's sink: every value's exact text.
struct ExactSink {
  const ExactPool& Pool;
  const PooledMoments& Moments;
  int Decimals;
  std::string& Out;

  void Field(ValuePlace place, int i, int j) {
    char text[MaxExactTextLength];
    size_t length;
    if (place == ValuePlace::Diagonal) {
      text[0] = '1';
      text[1] = '.';
      for (int k = 0; k < Decimals; ++k) text[2 + k] = '0';
      length = size_t(2 + Decimals);
    } else {
      const ExactValue x = place == ValuePlace::Mean     ? PooledMean(Pool, i)
                           : place == ValuePlace::StdDev ? PooledStdDev(Pool, Moments, i)
                                                         : PooledCorrelation(Pool, Moments, i, j);
      length = FormatExactValue(x, Decimals, text);
    }
    char field[1 + MaxExactTextLength + MaxDecimals + 3];
    Out.append(field, LayField(field, text, length, size_t(Decimals) + 3));
  }
  void LineEnd() { Out.append(LayoutLineEnd, LayoutLineEndLength); }
  void SizeLine() {
    const std::string digits = Pool.Count.str();
    Out += ' ';
    Out += digits;
  }
};

}  // namespace

int RunExactPool(const PoolOptions& options) {
  int n = options.Variables;
  ExactPool pool;
  FastPool fast;
  bool onFastPath = FastPathsBuilt;
  std::vector<ExactNumber> elements;
  InputFault fault;
  bool impossible = false;

  // Step 1.
  for (size_t f = 0; f < options.Files.size(); ++f) {
    const char* name = options.Files[f];
    if (BreakRaised()) Halt(ExitBreak);
    if (!OpenReported(Input, name)) return ExitInputOrOutput;
    const bool inferring = n < 0;
    const int64_t limit = ElementCount(MaxPoolVariables);
    const bool read = ReadElements(Input, inferring ? -1 : ElementCount(n), limit, elements, fault);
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
    if (f == 0) {
      // The general sums are made from the fixed-width ones when the fast
      // path ends (FastPoolToExact).
      if (onFastPath) {
        StartFastPool(fast, n);
      } else {
        StartExactPool(pool, n);
      }
    }
    BigInteger size;
    if (!SampleSize(name, n, elements[size_t(ElementCount(n) - 1)], fault, size)) return ExitInputOrOutput;
    if (options.Check && !CheckSample(name, n, elements, size)) impossible = true;
    // The fixed-width sums while every sample fits them, then the general ones.
    if (onFastPath && AddFastSample(fast, elements, size)) continue;
    if (onFastPath) {
      FastPoolToExact(fast, pool);
      onFastPath = false;
    }
    AddExactSample(pool, elements, size);
  }
  if (onFastPath) FastPoolToExact(fast, pool);
  if (impossible) return ExitInputOrOutput;

  // Step 2.
  if (pool.Count == 1 && n >= 1) {
    Say("the total size is 1: there is no sample standard deviation");
    return ExitInputOrOutput;
  }
  PooledMoments moments;
  PooledComoments(pool, moments);
  if (n >= 2) {
    for (int i = 1; i <= n; ++i) {
      if (NoSpread(moments, n, i)) {
        Say("variable " + std::to_string(i) +
            " has no spread (its pooled variance is 0): its correlations are undefined");
        return ExitInputOrOutput;
      }
    }
  }

  // Step 3.
  std::string text;
  ExactSink sink{pool, moments, options.Decimals, text};
  WriteLayout(n, sink);
  if (pool.Count > 65535)
    Say("warning: the total size " + pool.Count.str() + " exceeds 65535, and BimixD reads sizes as 16-bit counts");
  return WritePoolOutput(options.Output, text.data(), text.size()) ? ExitSuccess : ExitInputOrOutput;
}
