// The reading of one sample by the exact reader (exact/sample_input.h),
// with what the library's calls want of it: the exact value of every
// element, its six-byte view (the read stage's conversion of its token),
// where a failure was (the location rule of locator.h), the caller's
// interrupt question and notes, and, for the chain's lock step, whether a
// short file was found by the element check or by the read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "bimix.h"
#include "exact/sample_input.h"
#include "library/stats_object.h"

// Where a sample comes from: a file (Path; "" for standard input) or bytes.
struct SampleOrigin {
  const char* Path;  // null for bytes
  const uint8_t* Bytes;
  size_t Length;
  const char* Name;  // the name of bytes in messages (may be null)

  // The name that messages give it.
  const char* Label() const { return Path != nullptr ? (Path[0] == '\0' ? "-" : Path) : Name != nullptr ? Name : ""; }
};

inline SampleOrigin PathOrigin(const char* path) { return SampleOrigin{path, nullptr, 0, nullptr}; }
inline SampleOrigin BytesOrigin(const void* bytes, size_t length, const char* name) {
  // No bytes at all are an empty input.
  static constexpr uint8_t None[1] = {0};
  return SampleOrigin{nullptr, bytes != nullptr ? static_cast<const uint8_t*>(bytes) : None, length, name};
}

struct SampleReading {
  // What is asked.
  int Variables = -1;    // n, or -1: from the element count, (n + 1)^2
  int MaxVariables = BIMIX_MAX_POOL_VARIABLES;  // the most n inferred
  bool SixByte = false;  // the six-byte views
  const bimix_hooks* Hooks = nullptr;
  uint64_t Sample = 0;   // its index in a pool or chain, for errors and notes
  // Only the elements up to the end of the data, at most Limit (one more
  // means more), without inferring n (Variables is then -1).
  bool JustCount = false;
  uint64_t Limit = 0;

  // What is found: n, and with SixByte the views and where the first value
  // beyond the six-byte range was.
  int Found = -1;
  uint64_t Count = 0;     // with JustCount, the elements counted
  std::string LastToken;  // the size's token as written
  std::vector<Real6> Views;
  std::vector<uint8_t> Beyond;
  ReadPlace FirstBeyond;

  // On failure, the element where the read stage meets it, and whether its
  // element check does (a short file's empty line, 26 or end right after a
  // line end) rather than its read.
  uint64_t FailedElement = 0;
  bool FailedAtCheck = false;
};

// Opens the origin in input, reads the sample into elements (2n + n^2 + 1
// exact numbers) and closes it.  Gives BIMIX_OK, or the kind of the failure
// recorded in error (which names the file and the sample).
int ReadSample(SampleInput& input, const SampleOrigin& origin, SampleReading& reading,
               std::vector<ExactNumber>& elements, bimix_error* error);

// The reading's values as a new statistics object.
bimix_stats* StatsOfReading(const SampleOrigin& origin, SampleReading& reading, std::vector<ExactNumber>& elements);
