// The options of a command line in the GNU style, parsed by the system's
// getopt_long: short options that may be grouped ("-d5", "-d 5"), long ones
// that may be abbreviated ("--dec=5", "--decimals 5"), operands anywhere
// (they are moved behind the options), and "--" ending the options.
#pragma once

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

// Starts a parse of values[1..count]; shortOptions as getopt's ("d:n:o:h"),
// longOptions ended by one with a null Name (at most 16 in all).
void StartCommandOptions(int count, char** values, const char* shortOptions, const LongOption* longOptions);

// The next option's code, its value in *value (or null); UnknownOption or
// MissingValue with the word that was given in *value; OptionsEnd when the
// options are done.
int NextCommandOption(const char** value);

// After OptionsEnd: the index of the first operand in values.
int FirstOperand();
