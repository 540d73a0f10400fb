// The names of a sample file's elements in messages:
// "element 57 of 2601: correlation line 2, position 7".
#pragma once

#include <cstdint>
#include <string>

// "element K of T: what it is" for the 1-based element K of a file for n
// variables (n < 0: not yet known, only "element K").
std::string ElementName(int n, uint64_t element);
