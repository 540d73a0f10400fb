// TotalSize (see total_size.h).
#include "pooling/total_size.h"

#include "runtime/stop.h"

// The check comes before the cast, which would turn 65535 + 1 into 0.
uint16_t TotalSize(uint16_t size1, uint16_t size2) {
  if (!TotalSizeFits(size1, size2)) RunStop(IntegerOverflow);
  return uint16_t(size1 + size2);
}
