// The values of the dialogue, each taken from its parameter or, where the
// parameter is missing, typed at the console after its prompt.
#pragma once

#include <cstdint>

#include "console/console.h"
#include "driver/parse_count.h"

// The command-line parameters: Values[1..Count] (Values[0] is the program).
struct Parameters {
  int Count;
  char** Values;
};

// The count from parameter 1 (with its error position), or typed: blanks and
// empty lines are skipped, the next run of up to 32 characters above the blank
// is converted, and the rest of the line is dropped.  A typed count that is
// not a number stops the run with 106.
CountConversion ObtainCount(const Parameters& parameters);

// A file name from parameter index, or the whole typed line after prompt.
// typed holds MaxLineBytes + 1 bytes and keeps a typed name for the run.
const char* ObtainName(const Parameters& parameters, int index, const char* prompt, char* typed);

// The answer to the overwrite question: the first character of parameter 5
// when exactly five are given, else one key read without echo.
int ObtainOverwriteAnswer(const Parameters& parameters);
