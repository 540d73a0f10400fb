// Fuzz target for bimix-pool's exact reader and pooling: the input is cut
// into up to three sample files (at each byte 0xFF, after a first byte that
// gives n = 0..3), each read with the reader's byte rules and number syntax
// into exact numbers, and the samples that read in full with a valid size are
// pooled.
//
// Judged: nothing crashes or leaks; the fixed-width sums, where they are
// taken, are the general ones; and the written texts of the pooled values do
// not depend on the order of the samples.
#include <cstring>
#include <string>
#include <vector>

#include "exact/fast_pool.h"
#include "exact/pool_sums.h"
#include "exact/sample_input.h"
#include "fuzz_support.h"
#include "platform/files.h"

namespace {

// The files of a case, each read as an input of its bytes in memory.
std::vector<std::string> CaseFiles;

SampleInput Input;

struct Sample {
  std::vector<ExactNumber> Elements;
  BigInteger Size;
};

void Die(const char* what) {
  fprintf(stderr, "pool_fuzz: %s\n", what);
  abort();
}

std::string Texts(const ExactPool& pool) {
  const int n = pool.Variables;
  std::string all;
  char text[MaxExactTextLength];
  for (int i = 1; i <= n; ++i) all.append(text, FormatExactValue(PooledMean(pool, i), 12, text)).push_back(' ');
  if (pool.Count < 2) return all;
  PooledMoments moments;
  PooledComoments(pool, moments);
  for (int i = 1; i <= n; ++i) {
    all.append(text, FormatExactValue(PooledStdDev(pool, moments, i), 12, text)).push_back(' ');
    for (int j = 1; j <= n; ++j) {
      if (i == j || NoSpread(moments, n, i) || NoSpread(moments, n, j)) continue;
      all.append(text, FormatExactValue(PooledCorrelation(pool, moments, i, j), 12, text)).push_back(' ');
    }
  }
  return all;
}

ExactPool PoolGenerally(const std::vector<Sample>& samples, int n, bool reversed) {
  ExactPool pool;
  StartExactPool(pool, n);
  for (size_t k = 0; k < samples.size(); ++k) {
    const Sample& s = samples[reversed ? samples.size() - 1 - k : k];
    AddExactSample(pool, s.Elements, s.Size);
  }
  return pool;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  InitFuzzTarget();
  if (size == 0) return 0;
  const int n = data[0] % 4;
  CaseFiles.assign(1, std::string());
  for (size_t k = 1; k < size; ++k) {
    if (data[k] == 0xFF) {
      if (CaseFiles.size() == 3) break;
      CaseFiles.emplace_back();
    } else {
      CaseFiles.back().push_back(char(data[k]));
    }
  }
  std::vector<Sample> samples;
  const int64_t count = 2 * n + n * n + 1;
  for (size_t f = 0; f < CaseFiles.size(); ++f) {
    OpenSampleMemory(Input, CaseFiles[f].data(), CaseFiles[f].size());
    Sample sample;
    InputFault fault;
    const bool read = ReadElements(Input, count, 0, sample.Elements, fault);
    CloseSampleInput(Input);
    if (!read) {
      if (fault.Kind == InputFaultKind::None || fault.Kind == InputFaultKind::ReadFailed) Die("a fault of no kind");
      continue;
    }
    const ExactNumber& size = sample.Elements[size_t(count - 1)];
    // Sizes as bimix-pool takes them: whole numbers 1 .. 10^19 - 1.
    if (size.Negative || IsZero(size) || size.Exponent < 0 || size.Exponent >= 19) continue;
    sample.Size = MagnitudeDigits(size) * PowerOfTen(size.Exponent);
    if (sample.Size >= PowerOfTen(19)) continue;
    samples.push_back(std::move(sample));
  }
  if (samples.empty()) return 0;

  const ExactPool general = PoolGenerally(samples, n, false);
  FastPool fast;
  StartFastPool(fast, n);
  size_t taken = 0;
  while (taken < samples.size() && AddFastSample(fast, samples[taken].Elements, samples[taken].Size)) ++taken;
  ExactPool mixed;
  FastPoolToExact(fast, mixed);
  for (size_t k = taken; k < samples.size(); ++k) AddExactSample(mixed, samples[k].Elements, samples[k].Size);
  if (mixed.Count != general.Count) Die("the fixed-width count differs");
  for (size_t k = 0; k < general.Within.size(); ++k) {
    if (mixed.Within[k].Value != general.Within[k].Value || mixed.Between[k].Value != general.Between[k].Value)
      Die("the fixed-width sums differ");
  }
  for (size_t k = 0; k < general.Sums.size(); ++k)
    if (mixed.Sums[k].Value != general.Sums[k].Value) Die("the fixed-width sums of the means differ");

  if (Texts(general) != Texts(PoolGenerally(samples, n, true))) Die("the texts depend on the order of the samples");
  return 0;
}
