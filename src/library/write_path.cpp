// bimix_write_path: bytes handed to a named file by the programs' rules for
// their output file (statsfile/whole_output.h).  Each call keeps its file's
// state of its own, so calls on several threads write at once; no clean-up
// at the end of the process knows it (the library installs no handler).
#include "bimix.h"
#include "library/library_errors.h"
#include "statsfile/whole_output.h"

extern "C" {

int bimix_write_path(const char* path, const void* bytes, size_t length, bimix_error* error) {
  NoError(error);
  if (path == nullptr || path[0] == '\0' || (bytes == nullptr && length != 0))
    return Fail(error, BIMIX_BAD_ARGUMENT, 0);
  NameFile(error, path);
  PendingOutput* state = NewPendingOutput();
  if (state == nullptr) return Fail(error, BIMIX_NO_MEMORY, 0);
  OutputStep failed;
  // Nothing stops a library's write before its commit point: no hook.
  const int outcome = PutWholeOutput(SystemFileOperations, path, static_cast<const char*>(bytes), length,
                                     InterruptHook{}, &failed, state);
  FreePendingOutput(state);
  if (outcome != 0) return Fail(error, BIMIX_FILE, outcome);
  return BIMIX_OK;
}

}  // extern "C"
