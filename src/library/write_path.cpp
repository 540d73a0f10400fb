// bimix_write and bimix_write_path: bytes handed to a named file by the
// programs' rules for their output file (statsfile/whole_output.h), or to
// standard output.  Each call keeps its file's state of its own, so calls on
// several threads write at once; no clean-up at the end of the process knows
// it (the library installs no handler).  A temporary file that the write
// left behind is named in the caller's error record, whatever the outcome.
#include <memory>
#include <string>

#include "bimix.h"
#include "library/hooks.h"
#include "library/library_errors.h"
#include "statsfile/whole_output.h"

namespace {

bool StopAsked(void* context) { return InterruptAsked(static_cast<const bimix_hooks*>(context)); }

struct FreeState {
  void operator()(PendingOutput* state) const { FreePendingOutput(state); }
};

int Write(const char* path, const void* bytes, size_t length, const bimix_hooks* hooks, bimix_error* error) {
  NoError(error);
  if (path == nullptr) return Refuse(error, "path is NULL");
  if (bytes == nullptr && length != 0) return Refuse(error, "bytes is NULL and length is " + std::to_string(length));
  NameFile(error, PathName(path));
  const InterruptHook stop{StopAsked, const_cast<bimix_hooks*>(hooks)};
  const char* text = static_cast<const char*>(bytes);
  if (path[0] == '\0') {
    // Standard output: its first byte is the commit point.
    if (StandardStreamClosed(StandardStream::Output)) return FailFile(error, BIMIX_OP_WRITE, ClosedStreamError);
    if (stop.Interrupted()) return FailFile(error, BIMIX_OP_WRITE, FileInterrupted);
    const int outcome =
        WriteWholeFile(SystemFileOperations, StandardFile(StandardStream::Output), text, length, true, stop);
    return outcome == 0 ? BIMIX_OK : FailFile(error, BIMIX_OP_WRITE, outcome);
  }
  const std::unique_ptr<PendingOutput, FreeState> state(NewPendingOutput());
  if (!state) return Fail(error, BIMIX_NO_MEMORY, 0);
  OutputStep failed;
  OutputLeftover left{nullptr, false};
  const int outcome = PutWholeOutput(SystemFileOperations, path, text, length, stop, &failed, state.get(), &left);
  // The temporary file that stays, named while the state still holds it.
  NameLeftover(error, left.Complete ? BIMIX_LEFTOVER_COMPLETE : BIMIX_LEFTOVER_NOT_REMOVED, left.Path);
  if (outcome == 0) return BIMIX_OK;
  return FailFile(error, failed == OutputStep::Create ? BIMIX_OP_CREATE : BIMIX_OP_WRITE, outcome);
}

}  // namespace

extern "C" {

int bimix_write(const char* path, const void* bytes, size_t length, const bimix_hooks* hooks, bimix_error* error) {
  return Guard(error, [&]() -> int { return Write(path, bytes, length, hooks, error); });
}

int bimix_write_path(const char* path, const void* bytes, size_t length, bimix_error* error) {
  return Guard(error, [&]() -> int { return Write(path, bytes, length, nullptr, error); });
}

}  // extern "C"
