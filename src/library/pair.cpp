// bimix_stats_pool_pair: two samples pooled as one BimixD run pools them,
// and the totals as that run writes them read back, so that a result is
// its written text as the next run reads it.
#include <memory>
#include <string>

#include "bimix.h"
#include "library/bimixd_run.h"
#include "library/caller_float.h"
#include "library/library_errors.h"
#include "library/stats_object.h"

namespace {

struct PairRecords {
  SampleStats First, Second;
};

}  // namespace

extern "C" {

bimix_stats* bimix_stats_pool_pair(const bimix_stats* first, const bimix_stats* second, bimix_error* error) {
  return GuardPointer(error, [&]() -> bimix_stats* {
    NoError(error);
    if (first == nullptr || second == nullptr) {
      Refuse(error, first == nullptr ? "first is NULL" : "second is NULL");
      return nullptr;
    }
    const int n = first->Variables;
    if (second->Variables != n) {
      if (error != nullptr) error->sample = 2;
      NameFile(error, second->Name.c_str());
      FailMismatch(error, second->Variables, n);
      return nullptr;
    }
    if (n < 1 || n > BIMIX_MAX_VARIABLES) {
      Refuse(error, "n is " + std::to_string(n) + ": a pair of BimixD has 1 to 50 variables");
      return nullptr;
    }
    // The read stage stops with 205 at the first value beyond the six-byte
    // range; at each element it reads the first sample before the second.
    const uint64_t beyondFirst = FirstBeyondElement(*first), beyondSecond = FirstBeyondElement(*second);
    if (beyondFirst != 0 && (beyondSecond == 0 || beyondFirst <= beyondSecond)) {
      FailBeyondAt(*first, beyondFirst, 1, error);
      return nullptr;
    }
    if (beyondSecond != 0) {
      FailBeyondAt(*second, beyondSecond, 2, error);
      return nullptr;
    }
    std::unique_ptr<PairRecords> records(new PairRecords{});
    {
      const CallerFloatScope arithmetic;
      SixByteRecord(*first, records->First);
      SixByteRecord(*second, records->Second);
    }
    std::string text;
    if (const int stop = PoolAndWrite(records->First, records->Second, n, text)) {
      Fail(error, BIMIX_ARITHMETIC, stop);
      return nullptr;
    }
    bimix_stats* result = ReadWritten(text, n, error);
    if (result == nullptr) {
      NoError(error);
      InternalFault(error, "the totals as written do not read back");
    }
    return result;
  });
}

}  // extern "C"
