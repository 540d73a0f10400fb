// FileExists (see file_exists.h).  The platform's test opens the name for
// reading without waiting (a FIFO with no writer yet still counts as
// existing) and closes it at once; a folder is no file.
#include "driver/file_exists.h"

bool FileExists(const FileOperations& files, const char* name) {
  if (name[0] == '\0') return true;
  return files.CanOpenForReading(name);
}
