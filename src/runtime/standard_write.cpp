// The whole-line write to a standard stream (see standard_write.h).
#include "runtime/standard_write.h"

void WriteWholeToStandard(StandardStream stream, const char* text, size_t length) {
  SystemFile file = StandardFile(stream);
  size_t done = 0;
  while (done < length) {
    size_t put = 0;
    int outcome = SystemFileOperations.Write(file, text + done, length - done, put);
    if (outcome == FileInterrupted) continue;
    if (outcome != 0 || put == 0) return;
    done += put;
  }
}
