// bimix_read_path, bimix_read_bytes and bimix_count_elements (release
// 1.0's records): a sample read by the read stage's rules (reading.h) into
// a record of fixed capacity, each element kept both as the exact value of
// its text and as the six-byte real that BimixD's read stage stores for it.
#include <cstring>
#include <memory>
#include <vector>

#include "bimix.h"
#include "library/caller_float.h"
#include "library/library_errors.h"
#include "library/reading.h"
#include "library/sample_records.h"
#include "statsfile/layout.h"

namespace {

int ReadRecord(const SampleOrigin& origin, int n, bimix_sample* sample, bimix_error* error) {
  NoError(error);
  if (sample == nullptr) return Refuse(error, "sample is NULL");
  if (n != BIMIX_INFER && (n < 1 || n > BIMIX_MAX_VARIABLES))
    return Refuse(error, "n is " + std::to_string(n) + ", not 1 to 50 or BIMIX_INFER");
  std::unique_ptr<SampleInput> input(new SampleInput);
  SampleReading reading;
  reading.Variables = n;
  reading.MaxVariables = BIMIX_MAX_VARIABLES;
  reading.SixByte = true;
  std::vector<ExactNumber> elements;
  const int read = ReadSample(*input, origin, reading, elements, error);
  if (read != BIMIX_OK) return read;

  n = reading.Found;
  std::unique_ptr<SampleStats> record(new SampleStats{});
  memset(sample, 0, sizeof *sample);
  sample->n = n;
  const uint64_t beyond = reading.FirstBeyond.Element;
  if (beyond != 0) {
    sample->real6_status = 205;
    sample->real6_element = beyond;
  } else {
    {
      const CallerFloatScope arithmetic;
      RecordOfViews(n, reading.Views, *record);
    }
    StatsToSample(*record, n, *sample);
  }
  for (int i = 0; i < n; ++i) {
    DecimalOf(elements[size_t(i)], sample->exact_means[i]);
    DecimalOf(elements[size_t(n + i)], sample->exact_sds[i]);
  }
  for (int l = 0; l < n; ++l)
    for (int p = 0; p < n; ++p) DecimalOf(elements[size_t(2 * n + l * n + p)], sample->exact_corr[l][p]);
  DecimalOf(elements[size_t(LayoutElementCount(n) - 1)], sample->exact_size);
  return BIMIX_OK;
}

}  // namespace

extern "C" {

int bimix_read_path(const char* path, int n, bimix_sample* sample, bimix_error* error) {
  return Guard(error, [&]() -> int {
    if (path == nullptr) {
      NoError(error);
      return Refuse(error, "path is NULL");
    }
    return ReadRecord(PathOrigin(path), n, sample, error);
  });
}

int bimix_read_bytes(const void* bytes, size_t length, const char* name, int n, bimix_sample* sample,
                     bimix_error* error) {
  return Guard(error, [&]() -> int {
    if (bytes == nullptr && length != 0) {
      NoError(error);
      return Refuse(error, "bytes is NULL and length is " + std::to_string(length));
    }
    return ReadRecord(BytesOrigin(bytes, length, name), n, sample, error);
  });
}

int bimix_count_elements(const void* bytes, size_t length, uint64_t limit, uint64_t* count, bimix_error* error) {
  return Guard(error, [&]() -> int {
    NoError(error);
    if (bytes == nullptr && length != 0) return Refuse(error, "bytes is NULL and length is " + std::to_string(length));
    if (count == nullptr) return Refuse(error, "count is NULL");
    if (limit > (uint64_t(1) << 40)) return Refuse(error, "limit is beyond 2^40");
    std::unique_ptr<SampleInput> input(new SampleInput);
    const SampleOrigin origin = BytesOrigin(bytes, length, nullptr);
    SampleReading reading;
    reading.JustCount = true;
    reading.Limit = limit;
    std::vector<ExactNumber> elements;
    const int read = ReadSample(*input, origin, reading, elements, error);
    if (read != BIMIX_OK) return read;
    *count = reading.Count;
    return BIMIX_OK;
  });
}

}  // extern "C"
