// bimix_pool_pair, bimix_format_capacity and bimix_format (release 1.0's
// records): two samples pooled and written as BimixD pools and writes them,
// by the programs' own routines run with every fault masked (the faults
// found as values).
#include <cstring>
#include <memory>
#include <new>

#include "bimix.h"
#include "library/caller_float.h"
#include "library/library_errors.h"
#include "library/sample_records.h"
#include "pooling/pool.h"
#include "statsfile/writer.h"

namespace {

// Pools two samples given as library records, and writes a pooled record as text. bimix_pool_pair
// copies both inputs into the programs' own records, pools them there and copies the result back;
// bimix_format likewise converts its record before FormatTotals writes it. Both enter the
// arithmetic's floating-point environment just around that one step and restore the caller's
// before they go on. PairRecords holds the three working records of a pooling in a single heap
// allocation.
struct PairRecords {
  SampleStats First, Second;
  TotalStats Totals;
};

bool VariablesInRange(int n) { return n >= 1 && n <= BIMIX_MAX_VARIABLES; }

}  // namespace

extern "C" {

int bimix_pool_pair(const bimix_sample* first, const bimix_sample* second, bimix_sample* totals,
                    bimix_error* error) {
  return Guard(error, [&]() -> int {
    NoError(error);
    if (first == nullptr || second == nullptr || totals == nullptr)
      return Refuse(error, first == nullptr ? "first is NULL" : second == nullptr ? "second is NULL" : "totals is NULL");
    if (first->n != second->n) {
      if (error != nullptr) error->sample = 2;
      return FailMismatch(error, second->n, first->n);
    }
    if (!VariablesInRange(first->n)) return Refuse(error, "n is " + std::to_string(first->n) + ", not 1 to 50");
    // A value beyond the six-byte range stops the read stage with 205.
    for (const bimix_sample* sample : {first, second}) {
      if (sample->real6_status != 0) {
        if (error != nullptr) {
          error->element = sample->real6_element;
          error->variables = sample->n;
          error->sample = sample == first ? 1 : 2;
        }
        return Fail(error, BIMIX_ARITHMETIC, sample->real6_status);
      }
    }
    const int n = first->n;
    std::unique_ptr<PairRecords> records(new PairRecords{});
    SampleToStats(*first, n, records->First);
    SampleToStats(*second, n, records->Second);
    int stop;
    {
      const CallerFloatScope arithmetic;
      stop = PoolSamplesMasked(records->First, records->Second, n, records->Totals);
    }
    if (stop != 0) return Fail(error, BIMIX_ARITHMETIC, stop);
    if (totals != first && totals != second) memset(totals, 0, sizeof *totals);
    totals->n = n;
    totals->real6_status = 0;
    totals->real6_element = 0;
    StatsToSample(records->Totals, n, *totals);
    return BIMIX_OK;
  });
}

size_t bimix_format_capacity(int n) {
  if (!VariablesInRange(n)) return 0;
  // Room for n + 2 lines, each with n values of the longest text and one byte more apiece, plus 2
  // bytes a line and 32 over all. For n = 2 that is 4 lines of two values. bimix_format demands
  // this much beforehand, whatever the real length turns out to be.
  return (size_t(n) * (1 + MaxValueTextLength) + 2) * size_t(n + 2) + 32;
}

int bimix_format(const bimix_sample* totals, char* out, size_t capacity, size_t* length, bimix_error* error) {
  return Guard(error, [&]() -> int {
    NoError(error);
    if (totals == nullptr || length == nullptr) return Refuse(error, totals == nullptr ? "totals is NULL" : "length is NULL");
    if (!VariablesInRange(totals->n)) return Refuse(error, "n is " + std::to_string(totals->n) + ", not 1 to 50");
    if (totals->real6_status != 0) {
      if (error != nullptr) {
        error->element = totals->real6_element;
        error->variables = totals->n;
      }
      return Fail(error, BIMIX_ARITHMETIC, totals->real6_status);
    }
    std::unique_ptr<TotalStats> stats(new TotalStats{});
    SampleToStats(*totals, totals->n, *stats);
    std::unique_ptr<char[]> text(new char[MaxTotalsBytes]);
    size_t written;
    {
      const CallerFloatScope arithmetic;
      written = FormatTotals(totals->n, *stats, text.get());
    }
    // The text itself is the room it needs.
    *length = written;
    if (out == nullptr || capacity < written)
      return Refuse(error, "the text takes " + std::to_string(written) + " bytes, more than the room given");
    memcpy(out, text.get(), written);
    return BIMIX_OK;
  });
}

}  // extern "C"
