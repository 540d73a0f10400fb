// The output text file (see text_output.h).
#include "statsfile/text_output.h"

#include <cstring>

#include "runtime/break_signal.h"
#include "runtime/standard_write.h"
#include "runtime/stop.h"
#include "statsfile/leftover_notice.h"

namespace {

// Names on standard error a temporary file that the output left behind.
void TellLeftover(const TextOutput& file) {
  char notice[LeftoverNoticeCapacity];
  size_t length = LeftoverNotice(LeftoverOf(file.Output), file.Name, notice, sizeof notice - 1);
  if (length == 0) return;
  notice[length++] = '\n';
  WriteWholeToStandard(StandardStream::Error, notice, length);
}

// Ends the run after a failed operation with its outcome; before the commit
// point the platform first takes the unfinished output away.
[[noreturn]] void Fail(TextOutput& file, int outcome) {
  if (!file.Standard) {
    if (!file.Committed) Files.AbandonOutput(file.Output);
    TellLeftover(file);
  }
  if (outcome == FileInterrupted) ActOnBreak();
  RunStop(outcome);
}

void WriteAll(TextOutput& file, const uint8_t* bytes, size_t count) {
  size_t done = 0;
  while (done < count) {
    size_t put = 0;
    int outcome = Files.Write(file.Output.File, bytes + done, count - done, put);
    if (outcome == FileInterrupted) {
      // Only a write that waits for another program (a pipe, a device) is
      // broken off; nothing of a file is at stake there, so the break ends
      // the run even after the commit point, rather than leave it waiting
      // for a reader that may never come.
      if (BreakPending()) Fail(file, FileInterrupted);
      continue;
    }
    if (outcome != 0) Fail(file, outcome);
    if (put == 0) Fail(file, DiskFull);
    done += put;
  }
}

void FlushBlock(TextOutput& file) {
  if (!file.Committed) {
    // Before the commit point a break leaves the output as it was.
    if (BreakPending()) Fail(file, FileInterrupted);
    if (!file.Output.Replacing) {
      // A direct output's first block is its commit point.
      if (!file.Standard) {
        int outcome = Files.BeginDirectOutput(file.Output);
        if (outcome != 0) Fail(file, outcome);
      }
      file.Committed = true;
    }
  }
  WriteAll(file, file.Block, file.Used);
  file.Used = 0;
}

}  // namespace

void CreateTextOutput(TextOutput& file, const char* name) {
  file.Used = 0;
  file.Committed = false;
  file.Name = name;
  file.Standard = name[0] == '\0';
  if (file.Standard) {
    if (StandardStreamClosed(StandardStream::Output)) RunStop(ClosedStreamError);
    file.Output = OpenedOutput{StandardFile(StandardStream::Output), false};
    return;
  }
  int outcome = Files.CreateOutput(name, file.Output);
  if (outcome == FileInterrupted) ActOnBreak();
  if (outcome != 0) RunStop(outcome);
}

void WriteOutputBytes(TextOutput& file, const char* bytes, size_t count) {
  while (count > 0) {
    size_t room = OutputBlockSize - file.Used;
    size_t take = count < room ? count : room;
    memcpy(file.Block + file.Used, bytes, take);
    file.Used += take;
    bytes += take;
    count -= take;
    if (file.Used == OutputBlockSize) FlushBlock(file);
  }
}

void CloseTextOutput(TextOutput& file) {
  FlushBlock(file);
  if (file.Standard) return;
  int outcome = Files.CommitOutput(file.Output);
  // Whatever the outcome, the platform has left what its point of the commit
  // says: nothing is taken away here any more.
  file.Committed = true;
  TellLeftover(file);
  if (outcome == FileInterrupted) ActOnBreak();
  if (outcome != 0) RunStop(outcome);
}
