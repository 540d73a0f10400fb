// The output text file (see text_output.h).
#include "statsfile/text_output.h"

#include <cstring>

namespace {

// The outcome of a failed operation; before the commit point the platform
// first takes the unfinished output away.
Outcome Fail(TextOutput& file, int outcome) {
  if (!file.Standard && !file.Committed) file.Ops->AbandonOutput(file.Output);
  return FileOutcome(outcome);
}

Outcome WriteAll(TextOutput& file, const uint8_t* bytes, size_t count) {
  size_t done = 0;
  while (done < count) {
    size_t put = 0;
    const int outcome = file.Ops->Write(file.Output.File, bytes + done, count - done, put);
    if (outcome == FileInterrupted) {
      // Only a write that waits for another program (a pipe, a device) is
      // broken off; nothing of a file is at stake there, so the break ends
      // the write even after the commit point, rather than leave it waiting
      // for a reader that may never come.
      if (file.Hook.Interrupted()) return Fail(file, FileInterrupted);
      continue;
    }
    if (outcome != 0) return Fail(file, outcome);
    if (put == 0) return Fail(file, DiskFull);
    done += put;
  }
  return Done();
}

Outcome FlushBlock(TextOutput& file) {
  if (!file.Committed) {
    // Before the commit point a break leaves the output as it was.
    if (file.Hook.Interrupted()) return Fail(file, FileInterrupted);
    if (!file.Output.Replacing) {
      // A direct output's first block is its commit point.
      if (!file.Standard) {
        const int outcome = file.Ops->BeginDirectOutput(file.Output);
        if (outcome != 0) return Fail(file, outcome);
      }
      file.Committed = true;
    }
  }
  const Outcome written = WriteAll(file, file.Block, file.Used);
  file.Used = 0;
  return written;
}

}  // namespace

Outcome CreateTextOutput(TextOutput& file, const FileOperations& ops, const InterruptHook& hook, const char* name) {
  file.Ops = &ops;
  file.Hook = hook;
  file.Used = 0;
  file.Committed = false;
  file.Opened = false;
  file.Standard = name[0] == '\0';
  if (file.Standard) {
    if (StandardStreamClosed(StandardStream::Output)) return StopOutcome(ClosedStreamError);
    file.Output = OpenedOutput{StandardFile(StandardStream::Output), false};
    return Done();
  }
  file.Output = OpenedOutput{SystemFile{NoFileValue}, false};
  const int outcome = ops.CreateOutput(name, file.Output);
  file.Opened = outcome == 0;
  return FileOutcome(outcome);
}

Outcome WriteOutputBytes(TextOutput& file, const char* bytes, size_t count) {
  while (count > 0) {
    const size_t room = OutputBlockSize - file.Used;
    const size_t take = count < room ? count : room;
    memcpy(file.Block + file.Used, bytes, take);
    file.Used += take;
    bytes += take;
    count -= take;
    if (file.Used == OutputBlockSize) {
      const Outcome flushed = FlushBlock(file);
      if (!flushed.Ok()) return flushed;
    }
  }
  return Done();
}

Outcome CloseTextOutput(TextOutput& file) {
  const Outcome flushed = FlushBlock(file);
  if (!flushed.Ok() || file.Standard) return flushed;
  const int outcome = file.Ops->CommitOutput(file.Output);
  // Whatever the outcome, the platform has left what its point of the commit
  // says: nothing is taken away here any more.
  file.Committed = true;
  return FileOutcome(outcome);
}

OutputLeftover TextOutputLeftover(const TextOutput& file) {
  if (!file.Opened) return OutputLeftover{nullptr, false};
  return LeftoverOf(file.Output);
}
