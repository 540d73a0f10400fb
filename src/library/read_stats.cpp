// bimix_stats_read_path and bimix_stats_read_bytes: a sample read by the
// read stage's rules (reading.h), every value exact with its six-byte view.
#include <memory>
#include <vector>

#include "bimix.h"
#include "library/library_errors.h"
#include "library/reading.h"

namespace {

bimix_stats* ReadStats(const SampleOrigin& origin, int n, const bimix_hooks* hooks, bimix_error* error) {
  if (n != BIMIX_INFER && (n < 0 || n > BIMIX_MAX_POOL_VARIABLES)) {
    Refuse(error, "n is " + std::to_string(n) + ", not 0 to 500 or BIMIX_INFER");
    return nullptr;
  }
  std::unique_ptr<SampleInput> input(new SampleInput);
  SampleReading reading;
  reading.Variables = n;
  reading.SixByte = true;
  reading.Hooks = hooks;
  std::vector<ExactNumber> elements;
  if (ReadSample(*input, origin, reading, elements, error) != BIMIX_OK) return nullptr;
  return StatsOfReading(origin, reading, elements);
}

}  // namespace

extern "C" {

bimix_stats* bimix_stats_read_path(const char* path, int n, const bimix_hooks* hooks, bimix_error* error) {
  return GuardPointer(error, [&]() -> bimix_stats* {
    NoError(error);
    if (path == nullptr) {
      Refuse(error, "path is NULL");
      return nullptr;
    }
    return ReadStats(PathOrigin(path), n, hooks, error);
  });
}

bimix_stats* bimix_stats_read_bytes(const void* bytes, size_t length, const char* name, int n,
                                    const bimix_hooks* hooks, bimix_error* error) {
  return GuardPointer(error, [&]() -> bimix_stats* {
    NoError(error);
    if (bytes == nullptr && length != 0) {
      Refuse(error, "bytes is NULL and length is " + std::to_string(length));
      return nullptr;
    }
    return ReadStats(BytesOrigin(bytes, length, name), n, hooks, error);
  });
}

}  // extern "C"
