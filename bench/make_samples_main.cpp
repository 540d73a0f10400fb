// bench_samples FOLDER: writes the two made-up inputs of the benchmarks into
// FOLDER (sample-a.txt, sample-b.txt) for the whole-process runs.
#include <cstdio>

#include "sample_files.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: bench_samples FOLDER\n");
    return 2;
  }
  char first[4096];
  char second[4096];
  if (!WriteBenchInputs(argv[1], first, second, sizeof first)) {
    fprintf(stderr, "bench_samples: cannot write the inputs into %s\n", argv[1]);
    return 1;
  }
  return 0;
}
