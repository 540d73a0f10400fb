// The command line of bimix-summarize:
//
//   bimix-summarize [OPTIONS] [FILE...]
//   -c, --columns A,B,...  the variables' columns, in that order
//       --by COLUMN        one sample file per group (with --out-dir)
//       --out-dir DIR      the folder of the groups' files and their index
//       --delimiter C      the byte between fields (C, or tab); default ','
//       --no-header        the first record is data; columns named 1, 2, ...
//       --drop-missing     leave out a row with a missing value, and say how many
//   -d, --decimals D       decimals of the fixed form, 1..26 (default 10)
//       --format F         text (the layout), csv or json (bimix-pool's tables)
//   -o, --output FILE      where the sample file goes (default, "-" or "":
//                          standard output)
//   -j, --jobs N           threads that read, 1..256 (default: the processors)
//   -q, --quiet            no warnings
//   -h, --help             --version
//
// No FILE, an empty FILE or "-" is standard input, which may be named once.
#pragma once

#include <string>
#include <vector>

struct SummarizeOptions {
  std::vector<std::string> Columns;  // empty: every column that holds numbers
  bool ColumnsGiven = false;
  std::string By;
  bool Grouped = false;
  std::string OutDir;
  int Delimiter = ',';
  bool NoHeader = false;
  bool DropMissing = false;
  int Decimals = 10;
  int Form = 0;  // a bimix_form
  std::string Output;  // "" for standard output
  int Jobs = 0;        // 0: the processors
  bool Quiet = false;
  std::vector<std::string> Files;  // "" for standard input
};

enum class SummarizeParse { Run, Help, Version, UsageError };

// Parses values[1..count]; on a usage error, the message in *problem.
SummarizeParse ParseSummarizeOptions(int count, char** values, SummarizeOptions& options, std::string& problem);

extern const char SummarizeHelp[];
