// WritePoolOutput (see pool_output.h).
#include "pooltool/pool_output.h"

#include "platform/break_event.h"
#include "platform/files.h"
#include "pooltool/report.h"
#include "statsfile/whole_output.h"
#include "stop/stop.h"

namespace {

bool Failed(const char* name, const char* what, int outcome) {
  if (outcome == FileInterrupted) Halt(ExitBreak);
  Say(FileLabel(name) + ": cannot " + what + ": " + OutcomeText(outcome));
  return false;
}

}  // namespace

bool WritePoolOutput(const char* name, const char* bytes, size_t count, const FileOperations& files) {
  if (name[0] == '\0') {
    if (StandardStreamClosed(StandardStream::Output)) return Failed("-", "write standard output", ClosedStreamError);
    const int outcome = WriteWholeFile(files, StandardFile(StandardStream::Output), bytes, count, true, BreakHook);
    if (outcome != 0) {
      Say("cannot write standard output: " + OutcomeText(outcome));
      return false;
    }
    return true;
  }
  OutputStep failed;
  const int outcome = PutWholeOutput(files, name, bytes, count, BreakHook, &failed);
  if (outcome == 0) return true;
  return Failed(name, failed == OutputStep::Create ? "create" : "write", outcome);
}
