// The command line of bimix-summarize (see summarize_options.h).
#include "summarize/summarize_options.h"

#include <cstdint>

#include "bimix.h"
#include "platform/command_options.h"

const char SummarizeHelp[] =
    "Usage: bimix-summarize [OPTIONS] [FILE...]\n"
    "Summarise the rows of CSV or TSV files FILE... (observations, a row each)\n"
    "into a sample statistics file: the means, the standard deviations (divisor\n"
    "N - 1), the correlation matrix and the size N of the rows as one sample,\n"
    "every value exact and rounded once.  No FILE, an empty FILE or - reads\n"
    "standard input.  The output feeds bimix-pool and BimixD.\n"
    "\n"
    "  -c, --columns A,B,...  the columns to summarise, in that order (default:\n"
    "                         every column whose first value is a number)\n"
    "      --by COLUMN        one sample file per group of COLUMN's values, in\n"
    "                         --out-dir, with an index (index.csv)\n"
    "      --out-dir DIR      the folder, which must exist, of the groups' files\n"
    "      --delimiter C      the byte between fields: C, or 'tab' (default ',')\n"
    "      --no-header        the first record is data; the columns are 1, 2, ...\n"
    "      --drop-missing     leave out rows with a missing value (empty, NA, NaN)\n"
    "                         in a chosen column, and say how many\n"
    "  -d, --decimals D       decimals of the fixed form, 1 to 26 (default 10)\n"
    "      --format F         text, the layout of a sample statistics file\n"
    "                         (default); csv or json, a table of the\n"
    "                         statistics with the covariances and names\n"
    "  -o, --output FILE      write the sample file to FILE (default: standard\n"
    "                         output)\n"
    "  -j, --jobs N           read with N threads, 1 to 256 (default: the\n"
    "                         processors); the output is the same for every N\n"
    "  -q, --quiet            no warnings\n"
    "  -h, --help             show this help and exit\n"
    "      --version          show the version and exit\n"
    "\n"
    "Exit status: 0 success, 1 a problem with an input or an output, 2 a usage\n"
    "error, 130 interrupted.\n";

namespace {

enum Code { ByCode = 1000, OutDirCode, DelimiterCode, NoHeaderCode, DropMissingCode, FormatCode, VersionCode };

constexpr LongOption LongOptions[] = {
    {"columns", true, 'c'},          {"by", true, ByCode},
    {"out-dir", true, OutDirCode},   {"delimiter", true, DelimiterCode},
    {"no-header", false, NoHeaderCode}, {"drop-missing", false, DropMissingCode},
    {"decimals", true, 'd'},         {"format", true, FormatCode},
    {"output", true, 'o'},           {"jobs", true, 'j'},
    {"quiet", false, 'q'},           {"help", false, 'h'},
    {"version", false, VersionCode}, {nullptr, false, 0},
};


// "a,b,c" as its names; an empty name is refused.
bool SplitColumns(const std::string& text, std::vector<std::string>& columns) {
  columns.clear();
  size_t start = 0;
  for (;;) {
    const size_t comma = text.find(',', start);
    const std::string name = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    if (name.empty()) return false;
    columns.push_back(name);
    if (comma == std::string::npos) return true;
    start = comma + 1;
  }
}

bool ParseDelimiter(const std::string& text, int& delimiter) {
  if (text == "tab" || text == "\\t") {
    delimiter = '\t';
  } else if (text.size() == 1) {
    delimiter = static_cast<unsigned char>(text[0]);
  } else {
    return false;
  }
  return delimiter != '"' && delimiter != '\r' && delimiter != '\n' && delimiter != 0;
}

}  // namespace

SummarizeParse ParseSummarizeOptions(int count, char** values, SummarizeOptions& options, std::string& problem) {
  options = SummarizeOptions{};
  CommandOptions parse;
  StartCommandOptions(parse, count, values, "c:d:o:j:qh", LongOptions);
  bool help = false, version = false, outputGiven = false;
  for (;;) {
    const char* value = nullptr;
    const int code = NextCommandOption(parse, &value);
    if (code == OptionsEnd) break;
    switch (code) {
      case 'c':
        if (!SplitColumns(value, options.Columns)) {
          problem = std::string("the columns must be names separated by commas, not '") + value + "'";
          return SummarizeParse::UsageError;
        }
        options.ColumnsGiven = true;
        break;
      case ByCode:
        options.By = value;
        options.Grouped = true;
        break;
      case OutDirCode: options.OutDir = value; break;
      case DelimiterCode:
        if (!ParseDelimiter(value, options.Delimiter)) {
          problem = std::string("the delimiter must be one byte other than a quote, CR and LF, or 'tab', not '") +
                    value + "'";
          return SummarizeParse::UsageError;
        }
        break;
      case NoHeaderCode: options.NoHeader = true; break;
      case DropMissingCode: options.DropMissing = true; break;
      case 'd':
        if (!ParseOptionNumber(value, 1, 26, options.Decimals)) {
          problem = std::string("the decimals must be a whole number from 1 to 26, not '") + value + "'";
          return SummarizeParse::UsageError;
        }
        break;
      case FormatCode:
        if (std::string(value) == "text") {
          options.Form = BIMIX_FORM_LAYOUT;
        } else if (std::string(value) == "csv") {
          options.Form = BIMIX_FORM_CSV;
        } else if (std::string(value) == "json") {
          options.Form = BIMIX_FORM_JSON;
        } else {
          problem = std::string("the format must be text, csv or json, not '") + value + "'";
          return SummarizeParse::UsageError;
        }
        break;
      case 'o':
        options.Output = NamesStandardStream(value) ? "" : value;
        outputGiven = true;
        break;
      case 'j':
        if (!ParseOptionNumber(value, 1, 256, options.Jobs)) {
          problem = std::string("the jobs must be a whole number from 1 to 256, not '") + value + "'";
          return SummarizeParse::UsageError;
        }
        break;
      case 'q': options.Quiet = true; break;
      case 'h': help = true; break;
      case VersionCode: version = true; break;
      case MissingValue:
        problem = std::string("option '") + value + "' needs a value";
        return SummarizeParse::UsageError;
      default:
        problem = std::string("unknown option '") + value + "'";
        return SummarizeParse::UsageError;
    }
  }
  if (help) return SummarizeParse::Help;
  if (version) return SummarizeParse::Version;
  bool standardNamed = false;
  for (int k = FirstOperand(parse); k <= count; ++k) {
    std::string name = values[k];
    if (NamesStandardStream(name)) {
      if (standardNamed) {
        problem = "standard input ('-' or an empty name) can be read only once";
        return SummarizeParse::UsageError;
      }
      standardNamed = true;
      name.clear();
    }
    options.Files.push_back(name);
  }
  if (options.Files.empty()) options.Files.push_back("");
  if (options.Grouped && options.OutDir.empty()) {
    problem = "--by writes one file per group: give the folder with --out-dir";
    return SummarizeParse::UsageError;
  }
  if (options.Grouped && outputGiven) {
    problem = "--by writes one file per group in --out-dir: --output does not go with it";
    return SummarizeParse::UsageError;
  }
  if (!options.Grouped && !options.OutDir.empty()) {
    problem = "--out-dir is the folder of the groups' files: it goes with --by";
    return SummarizeParse::UsageError;
  }
  if (options.Grouped) {
    for (const std::string& column : options.Columns) {
      if (column == options.By) {
        problem = "the column '" + column + "' is both the group column and a column to summarise";
        return SummarizeParse::UsageError;
      }
    }
  }
  for (size_t a = 0; a < options.Columns.size(); ++a) {
    for (size_t b = a + 1; b < options.Columns.size(); ++b) {
      if (options.Columns[a] == options.Columns[b]) {
        problem = "the column '" + options.Columns[a] + "' is named twice in --columns";
        return SummarizeParse::UsageError;
      }
    }
  }
  return SummarizeParse::Run;
}
