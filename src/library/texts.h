// The texts of the core's messages: how a file, a token and an element are
// named, and the one-line message of an error (bimix_error_text).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "bimix.h"
#include "exact/exact_number.h"

// A file as messages name it: the name in quotes with bytes below 32 and
// 127 as \xNN, "standard input" for "-", nothing for "".
std::string MessageFileName(const char* name);

// A token as messages show it: bytes from 127 on as \xNN.
std::string TokenText(const char* token, size_t length);

// What the 1-based element of a file for n variables is: "mean of variable
// 3", "correlation of variables 2 and 3 (matrix line 2, position 3)", ...
std::string ElementMeaning(int n, uint64_t element);

// "element 9 of 16, " and its meaning; "element 9" while n is not known
// (n < 0).
std::string ElementDescription(int n, uint64_t element);

// An exact value as "[-]DIGITSE[-]EXPONENT", without trailing zeros in
// DIGITS ("25E-2", "0E0").
std::string ExactDecimalText(const ExactNumber& number);

// The one-line message of an error.
std::string ErrorText(const bimix_error& error);

// For an error of raw data (a summary's or a table's): the row and the
// field or variable it is about ("row 11, field 3 'height'"; empty for no
// row or field), and what went wrong.
std::string RawDataPlace(const bimix_error& error);
std::string RawDataWhat(const bimix_error& error);

// Gives text as snprintf does: at most capacity bytes with a NUL (out may be
// null when capacity is 0); its whole length.
size_t GiveText(const std::string& text, char* out, size_t capacity);
