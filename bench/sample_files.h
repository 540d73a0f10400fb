// Made-up sample statistics files for the benchmarks: deterministic values in
// the layout that the program itself writes, so both stages and whole runs
// meet the same input wherever they are measured.
#pragma once

#include <cstddef>
#include <cstdint>

// The benchmarks' count of variables: the console program's capacity.
constexpr int BenchItemCount = 50;

// The two inputs of a benchmark run, as (seed, sample size).
struct SampleRecipe {
  uint32_t Seed;
  unsigned Size;
};
constexpr SampleRecipe FirstRecipe = {20240611u, 150};
constexpr SampleRecipe SecondRecipe = {31415926u, 230};

// Writes the statistics of one made-up sample of n variables to path: the
// means, the standard deviations, a symmetric correlation matrix with 1 on its
// diagonal and off-diagonal values inside (-0.95, 0.95), and the sample size.
// Every value is text made from integers, so the file does not depend on the
// floating-point environment.  False when the file cannot be written.
bool WriteSampleFile(const char* path, int n, SampleRecipe recipe);

// Writes the two inputs into folder as sample-a.txt and sample-b.txt and
// gives their paths (each buffer at least pathCapacity bytes).  False when a
// name does not fit or a file cannot be written.
bool WriteBenchInputs(const char* folder, char* firstPath, char* secondPath, size_t pathCapacity);
