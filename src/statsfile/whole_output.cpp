// PutWholeOutput (see whole_output.h).
#include "statsfile/whole_output.h"

int WriteWholeFile(SystemFile file, const char* bytes, size_t count, bool committed, StopQuery stopRequested) {
  size_t done = 0;
  while (done < count) {
    if (!committed && stopRequested()) return FileInterrupted;
    size_t put = 0;
    const int outcome = Files.Write(file, bytes + done, count - done, put);
    if (outcome == FileInterrupted) {
      // A write that waited for a pipe or a device: a stop requested ends
      // it, committed or not, for no file is cut short there.
      if (stopRequested()) return FileInterrupted;
      continue;
    }
    if (outcome != 0) return outcome;
    if (put == 0) return DiskFull;
    done += put;
  }
  return 0;
}

namespace {

int PutOpened(OpenedOutput& output, const char* name, const char* bytes, size_t count, StopQuery stopRequested,
              OutputStep* failed) {
  *failed = OutputStep::Create;
  if (stopRequested()) return FileInterrupted;
  int outcome = Files.CreateOutput(name, output);
  if (outcome != 0) return outcome;
  *failed = OutputStep::Write;
  bool committed = false;
  if (!output.Replacing) {
    if (stopRequested()) {
      Files.AbandonOutput(output);
      return FileInterrupted;
    }
    outcome = Files.BeginDirectOutput(output);
    if (outcome != 0) {
      Files.AbandonOutput(output);
      return outcome;
    }
    committed = true;
  }
  outcome = WriteWholeFile(output.File, bytes, count, committed, stopRequested);
  if (outcome != 0) {
    // Before the commit point this leaves the earlier file; after it, it
    // closes what the direct write held.
    Files.AbandonOutput(output);
    return outcome;
  }
  return Files.CommitOutput(output);
}

}  // namespace

int PutWholeOutput(const char* name, const char* bytes, size_t count, StopQuery stopRequested, OutputStep* failed,
                   PendingOutput* state, OutputLeftover* left) {
  OpenedOutput output;
  output.State = state;
  output.Length = count;
  const int outcome = PutOpened(output, name, bytes, count, stopRequested, failed);
  if (left != nullptr) *left = *failed == OutputStep::Write ? LeftoverOf(output) : OutputLeftover{nullptr, false};
  return outcome;
}
