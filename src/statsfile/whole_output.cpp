// PutWholeOutput (see whole_output.h).
#include "statsfile/whole_output.h"

int WriteWholeFile(const FileOperations& ops, SystemFile file, const char* bytes, size_t count, bool committed,
                   const InterruptHook& hook) {
  size_t done = 0;
  while (done < count) {
    if (!committed && hook.Interrupted()) return FileInterrupted;
    size_t put = 0;
    const int outcome = ops.Write(file, bytes + done, count - done, put);
    if (outcome == FileInterrupted) {
      // A write that waited for a pipe or a device: a break ends it,
      // committed or not, for no file is cut short there.
      if (hook.Interrupted()) return FileInterrupted;
      continue;
    }
    if (outcome != 0) return outcome;
    if (put == 0) return DiskFull;
    done += put;
  }
  return 0;
}

namespace {

int PutOpened(const FileOperations& ops, OpenedOutput& output, const char* name, const char* bytes, size_t count,
              const InterruptHook& hook, OutputStep* failed) {
  *failed = OutputStep::Create;
  if (hook.Interrupted()) return FileInterrupted;
  int outcome = ops.CreateOutput(name, output);
  if (outcome != 0) return outcome;
  *failed = OutputStep::Write;
  bool committed = false;
  if (!output.Replacing) {
    if (hook.Interrupted()) {
      ops.AbandonOutput(output);
      return FileInterrupted;
    }
    outcome = ops.BeginDirectOutput(output);
    if (outcome != 0) {
      ops.AbandonOutput(output);
      return outcome;
    }
    committed = true;
  }
  outcome = WriteWholeFile(ops, output.File, bytes, count, committed, hook);
  if (outcome != 0) {
    // Before the commit point this leaves the earlier file; after it, it
    // closes what the direct write held.
    ops.AbandonOutput(output);
    return outcome;
  }
  return ops.CommitOutput(output);
}

}  // namespace

int PutWholeOutput(const FileOperations& ops, const char* name, const char* bytes, size_t count,
                   const InterruptHook& hook, OutputStep* failed, PendingOutput* state, OutputLeftover* left) {
  OpenedOutput output;
  output.State = state;
  output.Length = count;
  output.Hook = hook;
  const int outcome = PutOpened(ops, output, name, bytes, count, hook, failed);
  if (left != nullptr) *left = *failed == OutputStep::Write ? LeftoverOf(output) : OutputLeftover{nullptr, false};
  return outcome;
}
