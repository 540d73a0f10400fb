// The lists that bimix-pool reads besides its files: the names of more
// files (--files-from, one a line or each ended by a NUL byte with --null)
// and the names of the variables (--names a,b,c or --names-from, one a
// line).
#pragma once

#include <string>
#include <vector>

#include "bimix.h"

// Reads the list in the file at path ("" for standard input) and appends
// its names to names: split at LF, or at NUL when nul; empty names are
// skipped, and "-" is standard input (""), as on the command line.  On a
// failure of the file, false with the core's error in *error.
bool ReadFileList(const std::string& path, bool nul, std::vector<std::string>& names, bimix_error& error);

// The variables' names of --names (split at commas) or of --names-from
// (one a line, a CR before the LF dropped).
std::vector<std::string> SplitNames(const std::string& text, char separator);
bool ReadNameList(const std::string& path, std::vector<std::string>& names, bimix_error& error);
