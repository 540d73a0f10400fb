// TellOutputLeftover (see leftover_line.h).
#include "driver/leftover_line.h"

#include <cstddef>

#include "runtime/standard_write.h"
#include "statsfile/leftover_notice.h"

void TellOutputLeftover(const TextOutput& file, const char* outputName) {
  char notice[LeftoverNoticeCapacity];
  size_t length = LeftoverNotice(TextOutputLeftover(file), outputName, notice, sizeof notice - 1);
  if (length == 0) return;
  notice[length++] = '\n';
  WriteWholeToStandard(StandardStream::Error, notice, length);
}
