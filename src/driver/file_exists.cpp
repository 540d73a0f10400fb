// FileExists (see file_exists.h).  The platform's test opens the name for
// reading without waiting (a FIFO with no writer yet still counts as
// existing) and closes it at once; a folder is no file.
#include "driver/file_exists.h"

#include "platform/files.h"

bool FileExists(const char* name) {
  if (name[0] == '\0') return true;
  return Files.CanOpenForReading(name);
}
