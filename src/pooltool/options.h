// The command line of bimix-pool:
//
//   bimix-pool [OPTIONS] FILE...
//   -n, --variables N   number of variables, 0..MaxPoolVariables; without it,
//                       inferred from the first file ((n + 1)^2 elements)
//   -d, --decimals D    decimals of the fixed form, 1..26 (default 10)
//   -o, --output FILE   where the result goes (default, "-" or "": standard
//                       output)
//       --chain         the chain of BimixD runs, bit for bit
//       --check         report impossible statistics, exit 1 if any
//   -h, --help          --version
//
// An empty FILE or "-" is standard input, which may be named once.
#pragma once

#include <string>
#include <vector>

// The most variables that bimix-pool pools exactly; a chain has BimixD's 50.
constexpr int MaxPoolVariables = 500;
constexpr int ChainVariables = 50;
constexpr int DefaultDecimals = 10;

struct PoolOptions {
  int Variables;   // -1: inferred
  int Decimals;
  bool DecimalsGiven;
  const char* Output;  // "" for standard output
  bool Chain;
  bool Check;
  std::vector<const char*> Files;  // "" for standard input
};

enum class OptionsOutcome { Run, Help, Version, UsageError };

// Parses values[1..count]; on a usage error, the message in *problem.
OptionsOutcome ParsePoolOptions(int count, char** values, PoolOptions& options, std::string& problem);
