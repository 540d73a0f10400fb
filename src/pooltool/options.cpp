// The command line of bimix-pool (see options.h).
#include "pooltool/options.h"

#include <cstring>

#include "platform/command_options.h"

namespace {

enum Code {
  ChainCode = 1000,
  CheckCode,
  VersionCode,
  FormatCode,
  NamesCode,
  NamesFromCode,
  WithinCode,
  FilesFromCode,
};

constexpr LongOption LongOptions[] = {
    {"variables", true, 'n'},         {"decimals", true, 'd'},   {"output", true, 'o'},
    {"format", true, FormatCode},      {"names", true, NamesCode}, {"names-from", true, NamesFromCode},
    {"within", false, WithinCode},     {"files-from", true, FilesFromCode}, {"null", false, '0'},
    {"jobs", true, 'j'},               {"check", false, CheckCode}, {"chain", false, ChainCode},
    {"quiet", false, 'q'},             {"help", false, 'h'},       {"version", false, VersionCode},
    {nullptr, false, 0},
};


}  // namespace

OptionsOutcome ParsePoolOptions(int count, char** values, PoolOptions& options, std::string& problem) {
  options = PoolOptions{};
  CommandOptions parse;
  StartCommandOptions(parse, count, values, "n:d:o:j:0qh", LongOptions);
  bool help = false, version = false;
  for (;;) {
    const char* value = nullptr;
    const int code = NextCommandOption(parse, &value);
    if (code == OptionsEnd) break;
    switch (code) {
      case 'n':
        if (!ParseOptionNumber(value, 0, MaxPoolVariables, options.Variables)) {
          problem = "the number of variables must be a whole number from 0 to " + std::to_string(MaxPoolVariables) +
                    ", not '" + value + "'";
          return OptionsOutcome::UsageError;
        }
        break;
      case 'd':
        if (!ParseOptionNumber(value, 1, 26, options.Decimals)) {
          problem = std::string("the decimals must be a whole number from 1 to 26, not '") + value + "'";
          return OptionsOutcome::UsageError;
        }
        options.DecimalsGiven = true;
        break;
      case 'j':
        if (!ParseOptionNumber(value, 1, MaxJobs, options.Jobs)) {
          problem = "the jobs must be a whole number from 1 to " + std::to_string(MaxJobs) + ", not '" + value + "'";
          return OptionsOutcome::UsageError;
        }
        break;
      case 'o': options.Output = NamesStandardStream(value) ? "" : value; break;
      case FormatCode:
        if (strcmp(value, "text") == 0) {
          options.Form = OutputForm::Text;
        } else if (strcmp(value, "csv") == 0) {
          options.Form = OutputForm::Csv;
        } else if (strcmp(value, "json") == 0) {
          options.Form = OutputForm::Json;
        } else {
          problem = std::string("the format must be text, csv or json, not '") + value + "'";
          return OptionsOutcome::UsageError;
        }
        break;
      case NamesCode:
        options.Names = value;
        options.NamesGiven = true;
        break;
      case NamesFromCode:
        options.NamesFrom = NamesStandardStream(value) ? "" : value;
        options.NamesFromGiven = true;
        break;
      case FilesFromCode:
        options.FilesFrom = NamesStandardStream(value) ? "" : value;
        options.FilesFromGiven = true;
        break;
      case '0': options.NulSeparated = true; break;
      case WithinCode: options.Within = true; break;
      case ChainCode: options.Chain = true; break;
      case CheckCode: options.Check = true; break;
      case 'q': options.Quiet = true; break;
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
  for (int k = FirstOperand(parse); k <= count; ++k) options.Files.push_back(NamesStandardStream(values[k]) ? "" : values[k]);
  const bool table = options.Form != OutputForm::Text;
  if ((options.NamesGiven || options.NamesFromGiven) && !table) {
    problem = "--names and --names-from go with --format csv or json";
    return OptionsOutcome::UsageError;
  }
  if (options.NamesGiven && options.NamesFromGiven) {
    problem = "--names and --names-from do not go together";
    return OptionsOutcome::UsageError;
  }
  if (options.NulSeparated && !options.FilesFromGiven) {
    problem = "--null goes with --files-from";
    return OptionsOutcome::UsageError;
  }
  if (options.FilesFromGiven && options.NamesFromGiven && options.FilesFrom.empty() && options.NamesFrom.empty()) {
    problem = "standard input can hold only one of the lists of --files-from and --names-from";
    return OptionsOutcome::UsageError;
  }
  if (options.Chain) {
    const char* other = options.DecimalsGiven ? "--decimals (it writes ten decimals, as BimixD does)"
                        : options.Check       ? "--check"
                        : table               ? "--format csv or json"
                        : options.Within      ? "--within"
                                              : nullptr;
    if (other != nullptr) {
      problem = std::string("--chain does not go with ") + other;
      return OptionsOutcome::UsageError;
    }
    if (options.Variables > ChainVariables) {
      problem = "--chain pools at most " + std::to_string(ChainVariables) + " variables, as BimixD does";
      return OptionsOutcome::UsageError;
    }
  }
  return OptionsOutcome::Run;
}

bool CheckPoolFiles(const PoolOptions& options, const std::vector<std::string>& files, std::string& problem) {
  if (files.empty()) {
    problem = options.FilesFromGiven ? "no input file (the list of --files-from is empty)" : "no input file";
    return false;
  }
  int standard = (options.FilesFromGiven && options.FilesFrom.empty()) + (options.NamesFromGiven && options.NamesFrom.empty());
  for (const std::string& name : files) {
    if (!name.empty()) continue;
    if (++standard > 1) {
      problem = "standard input ('-' or an empty name) can be read only once";
      return false;
    }
  }
  if (options.Chain && files.size() < 2) {
    problem = "--chain needs at least two files";
    return false;
  }
  return true;
}
