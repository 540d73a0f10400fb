// The buffered input text file (see text_input.h).
#include "statsfile/text_input.h"

#include "runtime/break_signal.h"
#include "runtime/stop.h"

namespace {

// Fills the block; a read that a break interrupted ends the run as a break
// (a pipe or a FIFO that never delivers can be left with Ctrl-C), and so does
// a break given while the blocks come (a file that never ends).
void FillBlock(TextInput& file) {
  for (;;) {
    size_t got = 0;
    int outcome = Files.Read(file.File, file.Block, InputBlockSize, got);
    if (outcome == 0 && got > 0) {
      file.Position = 0;
      file.Length = got;
      file.Block[got] = 0;
      ServiceBetweenBlocks();
      return;
    }
    if (outcome == 0) {
      file.Ended = true;
      return;
    }
    if (outcome != FileInterrupted) RunStop(outcome);
    if (BreakPending()) ActOnBreak();
  }
}

}  // namespace

void OpenTextInput(TextInput& file, const char* name) {
  StartTextInput(file, name[0] == '\0');
  if (file.Standard) {
    if (StandardStreamClosed(StandardStream::Input)) RunStop(ClosedStreamError);
    file.File = StandardFile(StandardStream::Input);
    return;
  }
  // A FIFO's opening that a signal interrupted goes on unless a break came.
  int outcome;
  while ((outcome = Files.OpenInput(name, file.File)) == FileInterrupted) {
    if (BreakPending()) ActOnBreak();
  }
  if (outcome != 0) RunStop(outcome);
}

int RefillInput(TextInput& file) {
  if (file.Ended) return -1;
  FillBlock(file);
  return file.Ended ? -1 : file.Block[file.Position];
}

void CloseTextInput(TextInput& file) {
  if (file.Standard) return;
  SystemFile closing = file.File;
  file.File = SystemFile{NoFileValue};
  int outcome = Files.Close(closing);
  if (outcome != 0) RunStop(outcome);
}
