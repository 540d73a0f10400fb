// bench_stages: the three stages of a run at n = 50, measured one by one with
// Google Benchmark under the run's own floating-point environment.
//
//   ReadSamples          open both inputs, read them in lock step, close them
//   PoolSamples          pool every ordered pair of variables
//   WriteTotals/direct   write the totals to /dev/null (written directly)
//   WriteTotals/new      write them to a name that names nothing yet, in a
//                        temporary folder (a temporary file, then the rename)
//   WriteTotals/replace  the same over an existing file, as with the answer
//                        "y" to the overwrite question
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
char NewOutputPath[PathCapacity];

TextInput InputFile1;
TextInput InputFile2;
SampleStats FirstSample;
SampleStats SecondSample;
TotalStats Totals;

TextOutput OutputFile;
const InputSettings Reading{&SystemFileOperations, InterruptHook{}, ProgramInputBlock};

// A stage that does not end as a run's does ends the benchmark.
void Must(const Outcome& outcome, const char* stage) {
  if (outcome.Ok()) return;
  fprintf(stderr, "bench_stages: %s ended early (kind %d, number %d)\n", stage, int(outcome.Kind), outcome.Number);
  exit(1);
}

void ReadBothInputs() {
  Must(OpenTextInput(InputFile1, Reading, InputPath1), "the open");
  Must(OpenTextInput(InputFile2, Reading, InputPath2), "the open");
  Must(ReadSamples(BenchItemCount, InputFile1, InputFile2, FirstSample, SecondSample), "ReadSamples");
  Must(CloseTextInput(InputFile1), "the close");
  Must(CloseTextInput(InputFile2), "the close");
}

void Pool() { Must(PoolSamples(FirstSample, SecondSample, BenchItemCount, Totals), "PoolSamples"); }

void Write(const char* name) {
  Must(WriteTotals(OutputFile, SystemFileOperations, InterruptHook{}, BenchItemCount, name, Totals), "WriteTotals");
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
    Pool();
    benchmark::DoNotOptimize(Totals);
  }
}
BENCHMARK(BM_PoolSamples)->Name("PoolSamples")->Unit(benchmark::kMicrosecond);

void BM_WriteTotalsDirect(benchmark::State& state) {
  ReadBothInputs();
  Pool();
  for (auto _ : state) Write("/dev/null");
}
BENCHMARK(BM_WriteTotalsDirect)->Name("WriteTotals/direct")->Unit(benchmark::kMicrosecond);

void BM_WriteTotalsNew(benchmark::State& state) {
  ReadBothInputs();
  Pool();
  for (auto _ : state) {
    state.PauseTiming();
    unlink(NewOutputPath);
    state.ResumeTiming();
    Write(NewOutputPath);
  }
}
BENCHMARK(BM_WriteTotalsNew)->Name("WriteTotals/new")->Unit(benchmark::kMicrosecond);

void BM_WriteTotalsReplace(benchmark::State& state) {
  ReadBothInputs();
  Pool();
  Write(OutputPath);  // every timed write replaces a file
  for (auto _ : state) Write(OutputPath);
}
BENCHMARK(BM_WriteTotalsReplace)->Name("WriteTotals/replace")->Unit(benchmark::kMicrosecond);

void BM_ThreeStages(benchmark::State& state) {
  for (auto _ : state) {
    ReadBothInputs();
    Pool();
    Write(OutputPath);
  }
}
BENCHMARK(BM_ThreeStages)->Name("ThreeStages")->Unit(benchmark::kMicrosecond);

bool MakeFolder() {
  const char* tmp = getenv("TMPDIR");
  if (tmp == nullptr || *tmp == '\0') tmp = "/tmp";
  const int length = snprintf(Folder, sizeof Folder, "%s/bimix-bench-XXXXXX", tmp);
  if (length < 0 || size_t(length) >= sizeof Folder || mkdtemp(Folder) == nullptr) return false;
  const int outputLength = snprintf(OutputPath, sizeof OutputPath, "%s/total.txt", Folder);
  const int newLength = snprintf(NewOutputPath, sizeof NewOutputPath, "%s/new-total.txt", Folder);
  if (outputLength < 0 || size_t(outputLength) >= sizeof OutputPath || newLength < 0 ||
      size_t(newLength) >= sizeof NewOutputPath)
    return false;
  return WriteBenchInputs(Folder, InputPath1, InputPath2, PathCapacity);
}

void RemoveFolder() {
  unlink(InputPath1);
  unlink(InputPath2);
  unlink(OutputPath);
  unlink(NewOutputPath);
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
  // The inputs must read as the samples they were made from, or every
  // figure below would measure something else.
  ReadBothInputs();
  if (FirstSample.Size != FirstRecipe.Size || SecondSample.Size != SecondRecipe.Size) {
    fprintf(stderr, "bench_stages: the inputs do not read back as written\n");
    RemoveFolder();
    return 1;
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  RemoveFolder();
  return 0;
}
