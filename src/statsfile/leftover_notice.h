// The line that tells the user of a temporary file that an output left
// behind (platform/files.h, OutputLeftover): where the complete new content
// is after a failure left the file part-written, or which temporary file
// could not be removed.  The programs and bimix-pool show it; nothing else
// of the stop changes.
#pragma once

#include <cstddef>

#include "platform/files.h"

// The room a notice needs for any name and path.
constexpr size_t LeftoverNoticeCapacity = 2 * 4200;

// The notice about left for the output name into out, without a line end;
// its length (0 when nothing was left), cut to capacity - 1.
size_t LeftoverNotice(const OutputLeftover& left, const char* name, char* out, size_t capacity);
