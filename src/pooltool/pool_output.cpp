// WritePoolOutput (see pool_output.h).
#include "pooltool/pool_output.h"

#include "platform/break_event.h"
#include "platform/files.h"
#include "pooltool/report.h"
#include "statsfile/leftover_notice.h"
#include "statsfile/whole_output.h"
#include "stop/stop.h"

namespace {

// Returns false in every case that returns, so callers can write return Failed(...); an
// interruption ends the run here without a message.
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
    if (outcome == FileInterrupted) Halt(ExitBreak);
    if (outcome != 0) {
      Say("cannot write standard output: " + OutcomeText(outcome));
      return false;
    }
    return true;
  }
  OutputStep failed;
  OutputLeftover left;
  const int outcome = PutWholeOutput(files, name, bytes, count, BreakHook, &failed, nullptr, &left);
  if (outcome != 0) Failed(name, failed == OutputStep::Create ? "create" : "write", outcome);
  // After the failure, where the complete result is; or a temporary file
  // that could not be removed.
  char notice[LeftoverNoticeCapacity];
  if (LeftoverNotice(left, FileLabel(name).c_str(), notice, sizeof notice) > 0) Say(notice);
  return outcome == 0;
}
