// bimix_write_path: bytes handed to a named file by the programs' rules for
// their output file (statsfile/whole_output.h).  The platform keeps one
// output file at a time, so the library's writes take turns.
#include <mutex>

#include "bimix.h"
#include "library/library_errors.h"
#include "statsfile/whole_output.h"

namespace {

std::mutex OutputTurn;

// Nothing stops a library's write before its commit point.
bool NeverStop() { return false; }

}  // namespace

extern "C" {

int bimix_write_path(const char* path, const void* bytes, size_t length, bimix_error* error) {
  NoError(error);
  if (path == nullptr || path[0] == '\0' || (bytes == nullptr && length != 0))
    return Fail(error, BIMIX_BAD_ARGUMENT, 0);
  NameFile(error, path);
  OutputStep failed;
  int outcome;
  {
    const std::lock_guard<std::mutex> turn(OutputTurn);
    outcome = PutWholeOutput(path, static_cast<const char*>(bytes), length, NeverStop, &failed);
  }
  if (outcome != 0) return Fail(error, BIMIX_FILE, outcome);
  return BIMIX_OK;
}

}  // extern "C"
