// The reports of bimix-pool's inputs: a file that cannot be opened or read,
// an element that is missing or not a number, and a first file whose element
// count gives no number of variables.  Each is one line (report.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "exact/sample_input.h"

// A token as messages show it: bytes from 127 on as \xNN.
std::string TokenText(const uint8_t* token, size_t length);

// Opens name for reading; false after a report (a break ends the run).
bool OpenReported(SampleInput& input, const char* name);

// Reports the fault of ReadElements on a file for n variables (n < 0 while
// it is inferred, with at most maxVariables).  A break ends the run.
void ReportInputFault(const char* name, int n, int maxVariables, const InputFault& fault);

// n from the element count of the first file, (n + 1)^2 with n up to
// maxVariables; false after a report that asks for -n.
bool VariablesFromCount(const char* name, size_t count, int maxVariables, int& n);
