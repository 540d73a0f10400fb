// bench_stages: the three stages of a run at n = 50, measured one by one with
// Google Benchmark under the run's own floating-point environment.
//
//   ReadSamples          open both inputs, read them in lock step, close them
//   PoolSamples          pool every ordered pair of variables
//   WriteTotals/direct   write the totals to /dev/null (written directly)
//   WriteTotals/replace  write them over an existing file in a temporary
//                        folder (a new temporary file, then the rename)
//   ThreeStages          the three in a row, as a run does them
//
// The inputs are the made-up files of sample_files.h, written into a folder
// of its own under TMPDIR (or /tmp) that is removed at the end.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "pooling/float_env.h"
#include "pooling/pool.h"
#include "sample_files.h"
#include "statsfile/reader.h"
#include "statsfile/text_input.h"
#include "statsfile/writer.h"

namespace {

constexpr size_t PathCapacity = 4096;

char Folder[PathCapacity];
char InputPath1[PathCapacity];
char InputPath2[PathCapacity];
char OutputPath[PathCapacity];

TextInput InputFile1;
TextInput InputFile2;
SampleStats FirstSample;
SampleStats SecondSample;
TotalStats Totals;

[[noreturn]] void InputTooShort(const char* name) {
  fprintf(stderr, "bench_stages: %s holds too few elements\n", name);
  exit(1);
}

void ReadBothInputs() {
  OpenTextInput(InputFile1, InputPath1);
  OpenTextInput(InputFile2, InputPath2);
  ReadSamples(BenchItemCount, SampleSource{&InputFile1, InputPath1}, SampleSource{&InputFile2, InputPath2},
              FirstSample, SecondSample, InputTooShort);
  CloseTextInput(InputFile1);
  CloseTextInput(InputFile2);
}

void BM_ReadSamples(benchmark::State& state) {
  for (auto _ : state) {
    ReadBothInputs();
    benchmark::DoNotOptimize(FirstSample);
    benchmark::DoNotOptimize(SecondSample);
  }
}
BENCHMARK(BM_ReadSamples)->Name("ReadSamples")->Unit(benchmark::kMicrosecond);

void BM_PoolSamples(benchmark::State& state) {
  ReadBothInputs();
  for (auto _ : state) {
    PoolSamples(FirstSample, SecondSample, BenchItemCount, Totals);
    benchmark::DoNotOptimize(Totals);
  }
}
BENCHMARK(BM_PoolSamples)->Name("PoolSamples")->Unit(benchmark::kMicrosecond);

void BM_WriteTotalsDirect(benchmark::State& state) {
  ReadBothInputs();
  PoolSamples(FirstSample, SecondSample, BenchItemCount, Totals);
  for (auto _ : state) WriteTotals(BenchItemCount, "/dev/null", Totals);
}
BENCHMARK(BM_WriteTotalsDirect)->Name("WriteTotals/direct")->Unit(benchmark::kMicrosecond);

void BM_WriteTotalsReplace(benchmark::State& state) {
  ReadBothInputs();
  PoolSamples(FirstSample, SecondSample, BenchItemCount, Totals);
  WriteTotals(BenchItemCount, OutputPath, Totals);  // every timed write replaces a file
  for (auto _ : state) WriteTotals(BenchItemCount, OutputPath, Totals);
}
BENCHMARK(BM_WriteTotalsReplace)->Name("WriteTotals/replace")->Unit(benchmark::kMicrosecond);

void BM_ThreeStages(benchmark::State& state) {
  for (auto _ : state) {
    ReadBothInputs();
    PoolSamples(FirstSample, SecondSample, BenchItemCount, Totals);
    WriteTotals(BenchItemCount, OutputPath, Totals);
  }
}
BENCHMARK(BM_ThreeStages)->Name("ThreeStages")->Unit(benchmark::kMicrosecond);

bool MakeFolder() {
  const char* tmp = getenv("TMPDIR");
  if (tmp == nullptr || *tmp == '\0') tmp = "/tmp";
  const int length = snprintf(Folder, sizeof Folder, "%s/bimix-bench-XXXXXX", tmp);
  if (length < 0 || size_t(length) >= sizeof Folder || mkdtemp(Folder) == nullptr) return false;
  const int outputLength = snprintf(OutputPath, sizeof OutputPath, "%s/total.txt", Folder);
  if (outputLength < 0 || size_t(outputLength) >= sizeof OutputPath) return false;
  return WriteBenchInputs(Folder, InputPath1, InputPath2, PathCapacity);
}

void RemoveFolder() {
  unlink(InputPath1);
  unlink(InputPath2);
  unlink(OutputPath);
  rmdir(Folder);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
  if (!MakeFolder()) {
    fprintf(stderr, "bench_stages: cannot make the input files\n");
    RemoveFolder();
    return 1;
  }
  InitFloatEnvironment();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  RemoveFolder();
  return 0;
}
