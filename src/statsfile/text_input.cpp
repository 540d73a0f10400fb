// The buffered input text file (see text_input.h).
#include "statsfile/text_input.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "runtime/break_signal.h"
#include "runtime/standard_streams.h"
#include "runtime/stop.h"
#include "runtime/system_calls.h"

namespace {

// Fills the block; a read that a break interrupted ends the run as a break
// (a pipe or a FIFO that never delivers can be left with Ctrl-C), and so does
// a break given while the blocks come (a file that never ends).
void FillBlock(TextInput& file) {
  for (;;) {
    ssize_t n = Sys.Read(file.Fd, file.Block, InputBlockSize);
    if (n > 0) {
      file.Position = 0;
      file.Length = size_t(n);
      file.Block[n] = 0;
      ServiceBetweenBlocks();
      return;
    }
    if (n == 0) {
      file.Ended = true;
      return;
    }
    if (errno != EINTR) RunStop(errno);
    if (BreakPending()) ActOnBreak();
  }
}

}  // namespace

void OpenTextInput(TextInput& file, const char* name) {
  file.Position = 0;
  file.Length = 0;
  file.Block[0] = 0;
  file.Ended = false;
  file.Standard = name[0] == '\0';
  if (file.Standard) {
    if (StandardStreamClosed(STDIN_FILENO)) RunStop(EBADF);
    file.Fd = STDIN_FILENO;
    return;
  }
  int fd = OpenActingOnBreak(name, O_RDONLY | O_CLOEXEC, 0);
  if (fd < 0) RunStop(errno);
  file.Fd = fd;
}

int RefillInput(TextInput& file) {
  if (file.Ended) return -1;
  FillBlock(file);
  return file.Ended ? -1 : file.Block[file.Position];
}

void CloseTextInput(TextInput& file) {
  if (file.Standard) return;
  int fd = file.Fd;
  file.Fd = -1;
  if (Sys.Close(fd) != 0 && errno != EINTR) RunStop(errno);
}
