// ReopenOrigin (see input_origin.h).
#include "library/input_origin.h"

#include "library/library_errors.h"
#include "pooling/float_env.h"

// Reads a sample's elements from an input that is already open and, when that fails, lets the
// error code go through the same bytes again to find the fault's place. ReadOriginElements hands
// ReopenOrigin to FailReading as a callback with the origin as its context, so the origin's path
// or bytes must stay valid until the call returns.
bool ReopenOrigin(SampleInput& input, void* context) {
  const InputOrigin& origin = *static_cast<const InputOrigin*>(context);
  CloseSampleInput(input);
  if (origin.Path == nullptr) {
    OpenSampleMemory(input, origin.Bytes, origin.Length);
    return true;
  }
  return OpenSampleInput(input, origin.Path) == 0;
}

int ReadOriginElements(SampleInput& input, const InputOrigin& origin, int64_t count, int64_t limit,
                       std::vector<ExactNumber>& elements, bimix_error* error, const ElementWatcher* watcher) {
  InputFault fault;
  const CallerFloat caller = EnterCallerFloat();
  const bool read = ReadElements(input, count, limit, elements, fault, watcher);
  LeaveCallerFloat(caller);
  if (!read) {
    // FailReading may open the input again to count lines, so the input is closed after it.
    const int kind = FailReading(error, fault, input, ReopenOrigin, const_cast<InputOrigin*>(&origin));
    CloseSampleInput(input);
    return kind;
  }
  const int closed = CloseSampleInput(input);
  return closed != 0 ? Fail(error, BIMIX_FILE, closed) : BIMIX_OK;
}
