// ReopenOrigin (see input_origin.h).
#include "library/input_origin.h"

bool ReopenOrigin(SampleInput& input, void* context) {
  const InputOrigin& origin = *static_cast<const InputOrigin*>(context);
  CloseSampleInput(input);
  if (origin.Path == nullptr) {
    OpenSampleMemory(input, origin.Bytes, origin.Length);
    return true;
  }
  return OpenSampleInput(input, origin.Path) == 0;
}
