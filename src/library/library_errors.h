// How the library fills its callers' error records: one place for each kind
// of failure, so that every entry point reports a failure the same way.
#pragma once

#include <cstddef>
#include <cstdint>

#include "bimix.h"
#include "exact/sample_input.h"

// Clears the record (when there is one) and gives BIMIX_OK.
int NoError(bimix_error* error);

// Records kind and number; gives kind.
int Fail(bimix_error* error, int kind, int number);

// Records the file name of the failure (null: none).
void NameFile(bimix_error* error, const char* name);

// Records a reading fault of the exact reader (a missing element, a bad
// number with its token, a failed read); gives its kind.  The line and
// column are found by reading the input again from its start, which
// `reopen` does (false when it cannot).
int FailReading(bimix_error* error, const InputFault& fault, SampleInput& input, bool (*reopen)(SampleInput& input,
                void* context), void* context);

