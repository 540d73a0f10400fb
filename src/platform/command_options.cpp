// The GNU-style options (see command_options.h), through getopt_long, which
// both the C library of every POSIX system here and mingw-w64 provide.
#include "platform/command_options.h"

#include <getopt.h>

namespace {

constexpr int MaxLongOptions = 16;
option Table[MaxLongOptions + 1];
int Count;
char** Values;
char ShortOptions[64];

}  // namespace

void StartCommandOptions(int count, char** values, const char* shortOptions, const LongOption* longOptions) {
  Count = count;
  Values = values;
  // A leading ":" makes a missing value its own code; getopt itself says
  // nothing (opterr 0), the program writes its own message.
  ShortOptions[0] = ':';
  int k = 0;
  for (; shortOptions[k] != '\0' && k < int(sizeof ShortOptions) - 2; ++k) ShortOptions[k + 1] = shortOptions[k];
  ShortOptions[k + 1] = '\0';
  int n = 0;
  for (; longOptions[n].Name != nullptr && n < MaxLongOptions; ++n)
    Table[n] = option{longOptions[n].Name, longOptions[n].TakesValue ? required_argument : no_argument, nullptr,
                      longOptions[n].Code};
  Table[n] = option{nullptr, 0, nullptr, 0};
  opterr = 0;
  optind = 0;  // 0: a full restart of the parse in the GNU library
}

int NextCommandOption(const char** value) {
  const int code = getopt_long(Count + 1, Values, ShortOptions, Table, nullptr);
  *value = optarg;
  if (code == -1) return OptionsEnd;
  if (code == '?' || code == ':') {
    // The word as given: the whole argument for a long option, else "-x".
    static char shortWord[3] = {'-', 0, 0};
    const char* word = Values[optind - 1];
    if (optopt != 0 && !(word[0] == '-' && word[1] == '-')) {
      shortWord[1] = char(optopt);
      word = shortWord;
    }
    *value = word;
    return code == '?' ? UnknownOption : MissingValue;
  }
  return code;
}

int FirstOperand() { return optind; }
