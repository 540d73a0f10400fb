// The table of Windows error codes that cannot be reported as they are (see
// error_numbers.h).
#include "platform/win32/error_numbers.h"

#include "platform/files.h"

namespace {

constexpr uint32_t GeneralFailure = 31;

struct Mapping {
  uint32_t Code;
  uint32_t Number;
};

// Codes that file and console operations can give but that the report
// cannot show as they are, and the number each is reported as: the codes
// that are numbers of the program's own (101 a full storage, 106 a number
// not valid, 200-207 the arithmetic stops, 215 an integer overflow, 255 the
// break, 100 beside them), and those above 255.
constexpr Mapping Remapped[] = {
    {100, 8},     // ERROR_TOO_MANY_SEMAPHORES: a system resource used up -> not enough memory
    {101, 32},    // ERROR_EXCL_SEM_ALREADY_OWNED: owned by another program -> sharing violation
    {106, 21},    // ERROR_SEM_USER_LIMIT: "insert the diskette" -> drive not ready
    {200, 31},    // ERROR_RING2SEG_MUST_BE_MOVABLE -> general failure
    {205, 31},    // ERROR_NO_SIGNAL_SENT -> general failure
    {206, 3},     // ERROR_FILENAME_EXCED_RANGE: a name too long -> path not found
    {207, 31},    // ERROR_RING2_STACK_IN_USE -> general failure
    {215, 31},    // ERROR_NESTING_NOT_ALLOWED -> general failure
    {255, 31},    // ERROR_EA_LIST_INCONSISTENT -> general failure
    {267, 3},     // ERROR_DIRECTORY: a folder name that is not valid -> path not found
    {303, 5},     // ERROR_DELETE_PENDING: the file is being deleted -> access denied
    {681, 3},     // ERROR_STOPPED_ON_SYMLINK -> path not found
    {740, 5},     // ERROR_ELEVATION_REQUIRED -> access denied
    {995, 5},     // ERROR_OPERATION_ABORTED (outside a break) -> access denied
    {1005, 21},   // ERROR_UNRECOGNIZED_VOLUME -> drive not ready
    {1006, 31},   // ERROR_FILE_INVALID: the file's volume changed -> general failure
    {1117, 31},   // ERROR_IO_DEVICE -> general failure
    {1175, 5},    // ERROR_UNABLE_TO_REMOVE_REPLACED -> access denied
    {1176, 5},    // ERROR_UNABLE_TO_MOVE_REPLACEMENT -> access denied
    {1177, 5},    // ERROR_UNABLE_TO_MOVE_REPLACEMENT_2 -> access denied
    {1224, 32},   // ERROR_USER_MAPPED_FILE: the file is mapped -> sharing violation
    {1392, 31},   // ERROR_FILE_CORRUPT -> general failure
    {1393, 31},   // ERROR_DISK_CORRUPT -> general failure
    {1450, 8},    // ERROR_NO_SYSTEM_RESOURCES -> not enough memory
    {1455, 8},    // ERROR_COMMITMENT_LIMIT -> not enough memory
    {1920, 5},    // ERROR_CANT_ACCESS_FILE -> access denied
    {1921, 3},    // ERROR_CANT_RESOLVE_FILENAME: a loop of links -> path not found
    {4390, 3},    // ERROR_NOT_A_REPARSE_POINT -> path not found
    {6000, 5},    // ERROR_ENCRYPTION_FAILED -> access denied
};

}  // namespace

int ReportNumber(uint32_t systemError) {
  for (const Mapping& m : Remapped) {
    if (m.Code == systemError) return int(m.Number);
  }
  if (systemError >= 1 && systemError <= 255) return int(systemError);
  return int(GeneralFailure);
}

int WriteReportNumber(uint32_t systemError) {
  // ERROR_HANDLE_DISK_FULL, ERROR_DISK_FULL, ERROR_DISK_QUOTA_EXCEEDED
  if (systemError == 39 || systemError == 112 || systemError == 1295) return DiskFull;
  return ReportNumber(systemError);
}
