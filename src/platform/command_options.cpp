// The GNU-style options (see command_options.h), through getopt_long, which
// both the C library of every POSIX system here and mingw-w64 provide.
#include "platform/command_options.h"

#include <getopt.h>

#include <new>

namespace {

static_assert(sizeof(option) * (MaxLongOptions + 1) <= sizeof(CommandOptions::Table) &&
              alignof(option) <= alignof(void*));

option* TableOf(CommandOptions& parse) { return std::launder(reinterpret_cast<option*>(parse.Table)); }

}  // namespace

void StartCommandOptions(CommandOptions& parse, int count, char** values, const char* shortOptions,
                         const LongOption* longOptions) {
  parse.Count = count;
  parse.Values = values;
  // A leading ":" makes a missing value its own code; getopt itself says
  // nothing (opterr 0), the program writes its own message.
  parse.ShortOptions[0] = ':';
  int k = 0;
  for (; shortOptions[k] != '\0' && k < int(sizeof parse.ShortOptions) - 2; ++k)
    parse.ShortOptions[k + 1] = shortOptions[k];
  parse.ShortOptions[k + 1] = '\0';
  option* table = new (parse.Table) option[MaxLongOptions + 1];
  int n = 0;
  for (; longOptions[n].Name != nullptr && n < MaxLongOptions; ++n)
    table[n] = option{longOptions[n].Name, longOptions[n].TakesValue ? required_argument : no_argument, nullptr,
                      longOptions[n].Code};
  table[n] = option{nullptr, 0, nullptr, 0};
  parse.ShortWord[0] = '-';
  parse.ShortWord[1] = parse.ShortWord[2] = '\0';
  opterr = 0;
  optind = 0;  // 0: a full restart of the parse in the GNU library
}

int NextCommandOption(CommandOptions& parse, const char** value) {
  const int code = getopt_long(parse.Count + 1, parse.Values, parse.ShortOptions, TableOf(parse), nullptr);
  *value = optarg;
  if (code == -1) return OptionsEnd;
  if (code == '?' || code == ':') {
    // The word as given: the whole argument for a long option, else "-x".
    const char* word = parse.Values[optind - 1];
    if (optopt != 0 && !(word[0] == '-' && word[1] == '-')) {
      parse.ShortWord[1] = char(optopt);
      word = parse.ShortWord;
    }
    *value = word;
    return code == '?' ? UnknownOption : MissingValue;
  }
  return code;
}

int FirstOperand(const CommandOptions&) { return optind; }

bool ParseOptionNumber(const char* text, int low, int high, int& value) {
  if (text == nullptr || text[0] == '\0') return false;
  long long v = 0;
  for (const char* at = text; *at != '\0'; ++at) {
    if (*at < '0' || *at > '9') return false;
    v = v * 10 + (*at - '0');
    if (v > high) return false;
  }
  if (v < low) return false;
  value = int(v);
  return true;
}

bool NamesStandardStream(const std::string& name) { return name.empty() || name == "-"; }
