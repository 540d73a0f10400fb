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
  if (number.Negative || IsZero(number) || number.Exponent < 0) {
    Say(what + " is not a whole number of at least 1");
    return false;
  }
  if (number.Exponent >= MaxSizeDigits) {
    Say(what + " is too large (sizes below 10^" + std::to_string(MaxSizeDigits) + ")");
    return false;
  }
  size = MagnitudeDigits(number) * PowerOfTen(number.Exponent);
  if (size >= PowerOfTen(MaxSizeDigits)) {
    Say(what + " is too large (sizes below 10^" + std::to_string(MaxSizeDigits) + ")");
    return false;
  }
  return true;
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
    if (f == 0) {
      StartExactPool(pool, n);
      if (onFastPath) StartFastPool(fast, n);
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
