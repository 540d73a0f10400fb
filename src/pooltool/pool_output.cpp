// WritePoolOutput (see pool_output.h).
#include "pooltool/pool_output.h"

#include "platform/break_event.h"
#include "platform/files.h"
#include "pooltool/report.h"
#include "runtime/stop.h"

namespace {

// Hands every byte to file; gives 0 or the failed outcome.  A write that a
// break interrupted goes on after the commit point; before it, the break
// wins.
int WriteAll(SystemFile file, const char* bytes, size_t count, bool committed) {
  size_t done = 0;
  while (done < count) {
    // Checked on each pass, so a break that arrives between two partial writes stops an
    // uncommitted output before more bytes go out.
    if (!committed && BreakRaised()) return FileInterrupted;
    size_t put = 0;
    const int outcome = Files.Write(file, bytes + done, count - done, put);
    // The interrupted write is tried again from the same offset; while uncommitted, the check
    // above first looks for a raised break.
    if (outcome == FileInterrupted) continue;
    if (outcome != 0) return outcome;
    // A write that succeeds but takes nothing would repeat forever, so it counts as full storage.
    if (put == 0) return DiskFull;
    done += put;
  }
  return 0;
}

// Returns false in every case that returns, so callers can write return Failed(...); an
// interruption ends the run here without a message.
bool Failed(const char* name, const char* what, int outcome) {
  if (outcome == FileInterrupted) Halt(ExitBreak);
  Say(FileLabel(name) + ": cannot " + what + ": " + OutcomeText(outcome));
  return false;
}

}  // namespace

bool WritePoolOutput(const char* name, const char* bytes, size_t count) {
  if (name[0] == '\0') {
    if (StandardStreamClosed(StandardStream::Output)) return Failed("-", "write standard output", ClosedStreamError);
    // Passed as committed: bytes already sent to a stream cannot be taken back, so a break does
    // not cut the result short.
    const int outcome = WriteAll(StandardFile(StandardStream::Output), bytes, count, true);
    if (outcome != 0) {
      Say("cannot write standard output: " + OutcomeText(outcome));
      return false;
    }
    return true;
  }
  if (BreakRaised()) Halt(ExitBreak);
  OpenedOutput output;
  int outcome = Files.CreateOutput(name, output);
  if (outcome != 0) return Failed(name, "create", outcome);
  bool committed = false;
  // Without a file to replace, the commit point comes before the first byte, so this is the last
  // place where a break still wins.
  if (!output.Replacing) {
    if (BreakRaised()) {
      Files.AbandonOutput(output);
      Halt(ExitBreak);
    }
    outcome = Files.BeginDirectOutput(output);
    if (outcome != 0) {
      Files.AbandonOutput(output);
      return Failed(name, "write", outcome);
    }
    committed = true;
  }
  outcome = WriteAll(output.File, bytes, count, committed);
  if (outcome != 0) {
    // Only an uncommitted output is abandoned; after a direct start the bytes already written
    // stay.
    if (!committed) Files.AbandonOutput(output);
    return Failed(name, "write", outcome);
  }
  outcome = Files.CommitOutput(output);
  if (outcome != 0) return Failed(name, "write", outcome);
  return true;
}
