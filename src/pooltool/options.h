// The command line of bimix-pool:
//
//   bimix-pool [OPTIONS] FILE...
//   -n, --variables N      number of variables, 0..500; without it, from the
//                          first file ((n + 1)^2 elements)
//   -d, --decimals D       decimals, 1..26 (default 10)
//   -o, --output FILE      where the result goes (default, "-" or "":
//                          standard output)
//       --format FORM      text (the layout, the default), csv or json
//       --names A,B,...    the variables' names for csv and json
//       --names-from FILE  the same, one name a line
//       --within           the pooled within-group statistics
//       --files-from FILE  more files, one name a line ("-": standard input)
//   -0, --null             the names of --files-from end with a NUL byte
//   -j, --jobs N           files read at once (default: the processors)
//       --check            report impossible statistics, exit 1 if any
//       --chain            the chain of BimixD runs, bit for bit
//   -q, --quiet            no warnings
//   -h, --help             --version
//
// An empty FILE or "-" is standard input, which may be named once (and not
// as a FILE when it holds the list of --files-from).
#pragma once

#include <string>
#include <vector>

constexpr int MaxPoolVariables = 500;
constexpr int ChainVariables = 50;
constexpr int DefaultDecimals = 10;
constexpr int MaxJobs = 1024;

enum class OutputForm { Text, Csv, Json };

struct PoolOptions {
  int Variables = -1;  // -1: inferred
  int Decimals = DefaultDecimals;
  bool DecimalsGiven = false;
  std::string Output;  // "" for standard output
  OutputForm Form = OutputForm::Text;
  bool Within = false;
  std::string Names;      // --names as given ("" when not)
  bool NamesGiven = false;
  std::string NamesFrom;  // --names-from's file
  bool NamesFromGiven = false;
  std::string FilesFrom;  // --files-from's file ("" for standard input)
  bool FilesFromGiven = false;
  bool NulSeparated = false;
  int Jobs = 0;  // 0: the processors
  bool Check = false;
  bool Chain = false;
  bool Quiet = false;
  std::vector<std::string> Files;  // the operands; "" for standard input
};

enum class OptionsOutcome { Run, Help, Version, UsageError };

// Parses values[1..count]; on a usage error, the message in *problem.
OptionsOutcome ParsePoolOptions(int count, char** values, PoolOptions& options, std::string& problem);

// The last checks, once the names of --files-from are known: a file at
// all, standard input named once, what --chain takes.  Gives false with
// the message in *problem.
bool CheckPoolFiles(const PoolOptions& options, const std::vector<std::string>& files, std::string& problem);
