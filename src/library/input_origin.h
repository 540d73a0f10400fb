// Where a sample's bytes come from (a path, or bytes in memory), so that a
// reading fault's line and column can be found by reading them again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "bimix.h"
#include "exact/sample_input.h"

struct InputOrigin {
  const char* Path;  // null for memory
  const void* Bytes;
  size_t Length;
};

// Opens the origin's bytes again from their start in input (closing what
// input held); false when the file cannot be opened.  context is an
// InputOrigin.
bool ReopenOrigin(SampleInput& input, void* context);

// Reads the elements of the opened input (as ReadElements, under the
// arithmetic's own floating-point environment) and closes it.  Gives
// BIMIX_OK, or the kind of the failure recorded in error: a reading fault
// with its place, or the close's system number.
int ReadOriginElements(SampleInput& input, const InputOrigin& origin, int64_t count, int64_t limit,
                       std::vector<ExactNumber>& elements, bimix_error* error,
                       const ElementWatcher* watcher = nullptr);
