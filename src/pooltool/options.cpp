// The command line of bimix-pool (see options.h).
#include "pooltool/options.h"

#include <cstdint>

#include "platform/command_options.h"

namespace {

enum Code { ChainCode = 1000, CheckCode, VersionCode };

constexpr LongOption LongOptions[] = {
    {"variables", true, 'n'},    {"decimals", true, 'd'},      {"output", true, 'o'},
    {"chain", false, ChainCode}, {"check", false, CheckCode},  {"help", false, 'h'},
    {"version", false, VersionCode}, {nullptr, false, 0},
};

// A whole number low..high written in decimal digits only.
bool ParseBounded(const char* text, int low, int high, int& value) {
  if (text == nullptr || text[0] == '\0') return false;
  int64_t v = 0;
  for (const char* at = text; *at != '\0'; ++at) {
    if (*at < '0' || *at > '9') return false;
    v = v * 10 + (*at - '0');
    if (v > high) return false;
  }
  if (v < low) return false;
  value = int(v);
  return true;
}

bool IsStandard(const char* name) { return name[0] == '\0' || (name[0] == '-' && name[1] == '\0'); }

}  // namespace

OptionsOutcome ParsePoolOptions(int count, char** values, PoolOptions& options, std::string& problem) {
  options = PoolOptions{-1, DefaultDecimals, false, "", false, false, {}};
  CommandOptions parse;
  StartCommandOptions(parse, count, values, "n:d:o:h", LongOptions);
  bool help = false, version = false;
  for (;;) {
    const char* value = nullptr;
    const int code = NextCommandOption(parse, &value);
    if (code == OptionsEnd) break;
    switch (code) {
      case 'n':
        if (!ParseBounded(value, 0, MaxPoolVariables, options.Variables)) {
          problem = "the number of variables must be a whole number from 0 to " + std::to_string(MaxPoolVariables) +
                    ", not '" + value + "'";
          return OptionsOutcome::UsageError;
        }
        break;
      case 'd':
        if (!ParseBounded(value, 1, 26, options.Decimals)) {
          problem = std::string("the decimals must be a whole number from 1 to 26, not '") + value + "'";
          return OptionsOutcome::UsageError;
        }
        options.DecimalsGiven = true;
        break;
      case 'o': options.Output = IsStandard(value) ? "" : value; break;
      case ChainCode: options.Chain = true; break;
      case CheckCode: options.Check = true; break;
      case 'h': help = true; break;
      case VersionCode: version = true; break;
      case MissingValue:
        problem = std::string("option '") + value + "' needs a value";
        return OptionsOutcome::UsageError;
      default:
        problem = std::string("unknown option '") + value + "'";
        return OptionsOutcome::UsageError;
    }
  }
  if (help) return OptionsOutcome::Help;
  if (version) return OptionsOutcome::Version;
  bool standardNamed = false;
  for (int k = FirstOperand(parse); k <= count; ++k) {
    const char* name = values[k];
    if (IsStandard(name)) {
      if (standardNamed) {
        problem = "standard input ('-' or an empty name) can be read only once";
        return OptionsOutcome::UsageError;
      }
      standardNamed = true;
      name = "";
    }
    options.Files.push_back(name);
  }
  if (options.Files.empty()) {
    problem = "no input file";
    return OptionsOutcome::UsageError;
  }
  if (options.Chain) {
    if (options.Files.size() < 2) {
      problem = "--chain needs at least two files";
      return OptionsOutcome::UsageError;
    }
    if (options.DecimalsGiven) {
      problem = "--chain writes ten decimals, as BimixD does: --decimals does not go with it";
      return OptionsOutcome::UsageError;
    }
    if (options.Check) {
      problem = "--check does not go with --chain";
      return OptionsOutcome::UsageError;
    }
    if (options.Variables > ChainVariables) {
      problem = "--chain pools at most " + std::to_string(ChainVariables) + " variables, as BimixD does";
      return OptionsOutcome::UsageError;
    }
  }
  return OptionsOutcome::Run;
}
