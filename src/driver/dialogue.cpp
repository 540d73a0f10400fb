// The dialogue (see dialogue.h).
#include "driver/dialogue.h"

#include <cstring>

#include "driver/console_text.h"
#include "driver/messages.h"
#include "runtime/outcome.h"
#include "stop/stop.h"

namespace {

constexpr size_t MaxCountToken = 32;

// Without the cast, bytes above 0x7F would be negative where char is signed and would count as
// blanks.
bool IsBlank(char c) { return uint8_t(c) <= 0x20; }

}  // namespace

CountConversion ObtainCount(const Parameters& parameters) {
  if (parameters.Count >= 1) {
    const char* text = parameters.Values[1];
    return ParseCount(text, strlen(text));
  }
  Say(CountPrompt);
  char line[MaxLineBytes];
  size_t length = CurrentConsole().ReadLine(line);
  size_t at = 0;
  for (;;) {
    while (at < length && IsBlank(line[at])) ++at;
    if (at < length) break;
    length = CurrentConsole().ReadLine(line);
    at = 0;
  }
  // For the line "  12 34", at is 2 and end stops at 4, so only "12" is converted.
  size_t end = at;
  while (end < length && end - at < MaxCountToken && !IsBlank(line[end])) ++end;
  CountConversion typed = ParseCount(line + at, end - at);
  if (typed.ErrorPos != 0) RunStop(InvalidNumericFormat);
  return typed;
}

const char* ObtainName(const Parameters& parameters, int index, const char* prompt, char* typed) {
  if (parameters.Count >= index) return parameters.Values[index];
  Say(prompt);
  size_t length = CurrentConsole().ReadLine(typed);
  typed[length] = '\0';
  return typed;
}

int ObtainOverwriteAnswer(const Parameters& parameters) {
  if (parameters.Count == 5) return uint8_t(parameters.Values[5][0]);
  return CurrentConsole().ReadKey();
}
