// Where a sample's bytes come from (a path, or bytes in memory), so that a
// reading fault's line and column can be found by reading them again.
#pragma once

#include <cstddef>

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
