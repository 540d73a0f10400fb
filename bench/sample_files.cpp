// The made-up sample statistics files (see sample_files.h).
#include "sample_files.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr int64_t UnitsPerOne = 10000000000;  // a value is held in units of 1E-10

// splitmix64: a small generator whose sequence is the same on every machine.
uint64_t NextRandom(uint64_t& state) {
  // The state moves on with each call, so the order of the calls decides which value goes where.
  uint64_t z = (state += 0x9E3779B97F4A7C15u);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
  return z ^ (z >> 31);
}

// A value in units, uniform in [low, high].
int64_t RandomUnits(uint64_t& state, int64_t low, int64_t high) {
  // The + 1 brings high within reach: for 0 to 9 the remainder runs from 0 to 9.
  return low + int64_t(NextRandom(state) % uint64_t(high - low + 1));
}

// A blank and the value with ten decimals, right-aligned in 13 characters.
void WriteValue(FILE* file, int64_t units) {
  // The sign is split off first because a whole part of 0 cannot carry it: -5000000000 units
  // become "-0.5000000000".
  const uint64_t magnitude = units < 0 ? uint64_t(-units) : uint64_t(units);
  char text[32];
  snprintf(text, sizeof text, "%s%llu.%010llu", units < 0 ? "-" : "",
           (unsigned long long)(magnitude / UnitsPerOne), (unsigned long long)(magnitude % UnitsPerOne));
  // 13 is only a least width: "-1000.0000000000" takes 16, and the blank still parts it from its
  // neighbour.
  fprintf(file, " %13s", text);
}

void WriteLineEnd(FILE* file) { fputs("\r\n", file); }

}  // namespace

bool WriteSampleFile(const char* path, int n, SampleRecipe recipe) {
  // Static keeps some 20 KB off the stack; calls share it, so two must not overlap. Row and column
  // 0 stay unused.
  static int64_t correlations[BenchItemCount + 1][BenchItemCount + 1];
  if (n < 0 || n > BenchItemCount) return false;
  FILE* file = fopen(path, "wb");
  if (file == nullptr) return false;
  uint64_t state = recipe.Seed;

  for (int i = 1; i <= n; ++i) WriteValue(file, RandomUnits(state, -1000 * UnitsPerOne, 1000 * UnitsPerOne));
  WriteLineEnd(file);
  // The lower bound of one half keeps every deviation above zero.
  for (int i = 1; i <= n; ++i) WriteValue(file, RandomUnits(state, UnitsPerOne / 2, 100 * UnitsPerOne));
  WriteLineEnd(file);

  // 9499999999 units, written as 0.9499999999, the largest value below 0.95.
  const int64_t bound = UnitsPerOne / 100 * 95 - 1;
  for (int i = 1; i <= n; ++i) {
    correlations[i][i] = UnitsPerOne;
    // One draw serves each pair, which makes the matrix symmetric.
    for (int j = i + 1; j <= n; ++j) {
      correlations[i][j] = RandomUnits(state, -bound, bound);
      correlations[j][i] = correlations[i][j];
    }
  }
  for (int j = 1; j <= n; ++j) {
    for (int i = 1; i <= n; ++i) WriteValue(file, correlations[i][j]);
    WriteLineEnd(file);
  }
  fprintf(file, " %u", recipe.Size);
  WriteLineEnd(file);
  // Asked before fclose, which ends the stream; fclose itself can still fail on the last buffered
  // bytes.
  const bool written = !ferror(file);
  return fclose(file) == 0 && written;
}

bool WriteBenchInputs(const char* folder, char* firstPath, char* secondPath, size_t pathCapacity) {
  const int first = snprintf(firstPath, pathCapacity, "%s/sample-a.txt", folder);
  const int second = snprintf(secondPath, pathCapacity, "%s/sample-b.txt", folder);
  // snprintf returns the full length without the terminator, so a length equal to the capacity is
  // already cut short.
  if (first < 0 || size_t(first) >= pathCapacity || second < 0 || size_t(second) >= pathCapacity) return false;
  return WriteSampleFile(firstPath, BenchItemCount, FirstRecipe) &&
         WriteSampleFile(secondPath, BenchItemCount, SecondRecipe);
}
