// The options of a command line in the GNU style, parsed by the system's
// getopt_long: short options that may be grouped ("-d5", "-d 5"), long ones
// that may be abbreviated ("--dec=5", "--decimals 5"), operands anywhere
// (they are moved behind the options), and "--" ending the options.
//
// A parse's state is the caller's CommandOptions.  getopt_long keeps a
// cursor of its own in the C library, so one parse runs at a time: a
// program's parse of its own command line.
#pragma once

#include <string>

// One long option: its name, whether it takes a value, and the code that
// NextCommandOption gives for it.
struct LongOption {
  const char* Name;
  bool TakesValue;
  int Code;
};

// What NextCommandOption gives besides the codes of the options.
constexpr int OptionsEnd = -1;
constexpr int UnknownOption = '?';
constexpr int MissingValue = ':';

constexpr int MaxLongOptions = 16;

// One parse: the words, and the tables in getopt's form.
struct CommandOptions {
  int Count;
  char** Values;
  char ShortOptions[64];
  // The getopt table (struct option's fields, laid out by the room).
  alignas(void*) unsigned char Table[(MaxLongOptions + 1) * 4 * sizeof(void*)];
  char ShortWord[3];  // "-x" of an unknown or incomplete short option
};

// Starts a parse of values[1..count]; shortOptions as getopt's ("d:n:o:h"),
// longOptions ended by one with a null Name (at most MaxLongOptions in all).
void StartCommandOptions(CommandOptions& parse, int count, char** values, const char* shortOptions,
                         const LongOption* longOptions);

// The next option's code, its value in *value (or null); UnknownOption or
// MissingValue with the word that was given in *value; OptionsEnd when the
// options are done.
int NextCommandOption(CommandOptions& parse, const char** value);

// After OptionsEnd: the index of the first operand in values.
int FirstOperand(const CommandOptions& parse);

// The value of a numeric option: a whole number low..high written in
// decimal digits only (no sign, no blanks), as value; false for any other
// text, value unchanged.
bool ParseOptionNumber(const char* text, int low, int high, int& value);

// Whether a file operand or option value names the standard stream: "-"
// or the empty name.
bool NamesStandardStream(const std::string& name);
