// The numbers of Windows' failures in the run-time stop report.
//
// The report is the system's own error code (GetLastError): 2 file not
// found, 3 path not found, 4 too many open files, 5 access denied, 6 invalid
// handle (a standard stream the process was started without), 32 sharing
// violation, 33 lock violation, ...  A full storage is 101, as on every
// system.  The report's field has three digits, so a code above 255 that a
// run can meet is given the nearest code below 256 by the table in
// error_numbers.cpp (also in the README); an unknown one becomes 31, "a
// device attached to the system is not functioning".  The same table gives
// the system's codes that are numbers of the program's own (100, 101, 106,
// 200, 205, 206, 207, 215, 255) a code that cannot be taken for one.
#pragma once

#include <cstdint>

int ReportNumber(uint32_t systemError);

// The same for a write or the close that ends one: the codes of a full
// storage become 101.
int WriteReportNumber(uint32_t systemError);
