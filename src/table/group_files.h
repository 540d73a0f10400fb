// The files of a table's groups: each group's file name, made from its value
// so that it is a plain name on every system, and the index that lists them.
//
// A group's name: its value's bytes, with every byte other than an ASCII
// letter, digit, '-', '_' or '.' made '_', a leading '.' and a trailing '.'
// made '_' too, cut to 100 bytes ("_" for the empty value), and with '_'
// before a name that Windows keeps for a device (CON, PRN, AUX, NUL, COM1 to
// COM9, LPT1 to LPT9, in any case).  Names that are the same but for the
// case of letters, or the same as the index's, are told apart by "-2",
// "-3", ... after the name, given in the order of the groups' values (bytes
// compared); then the extension.
//
// The index: a CSV file (RFC 4180, CR LF line ends) of the columns group,
// file and rows, one record per group in the same order.
#pragma once

#include <string>
#include <vector>

constexpr char IndexStem[] = "index";
constexpr char IndexFile[] = "index.csv";  // the index's own name, beside the groups' files

// The file names of groups (in the order of their values) with extension
// (".txt"), and the index's name, "index" and the extension ".csv".
std::vector<std::string> GroupFileNames(const std::vector<std::string>& groups, const std::string& extension);

// The index of groups, their file names and rows.
std::string GroupIndex(const std::vector<std::string>& groups, const std::vector<std::string>& files,
                       const std::vector<unsigned long long>& rows);

// A field of a CSV record, quoted where it must be.
std::string CsvField(const std::string& text);
