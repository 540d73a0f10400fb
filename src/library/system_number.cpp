// bimix_error_system_number: the system's own number of a failed file
// operation, where the error's number follows the programs' numbering (101
// for a full disk).
#include "bimix.h"
#include "platform/error_text.h"
#include "platform/files.h"

extern "C" {

int bimix_error_system_number(const bimix_error* error) {
  if (error == nullptr || error->kind != BIMIX_FILE) return 0;
  return error->number == DiskFull ? SystemDiskFullNumber() : error->number;
}

}  // extern "C"
