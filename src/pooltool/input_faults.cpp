// The reports of the inputs (see input_faults.h).
#include "pooltool/input_faults.h"

#include "platform/break_event.h"
#include "pooltool/element_names.h"
#include "pooltool/report.h"
#include "stop/stop.h"
#include "statsfile/layout.h"

// Turns failed opens, failed reads, bad elements and unusable element counts into one-line
// messages that name the file. The functions return after reporting, so the caller chooses the
// exit code; an interrupted open or read instead halts at once with the break code and no message.
std::string TokenText(const uint8_t* token, size_t length) {
  std::string text;
  for (size_t k = 0; k < length; ++k) {
    const uint8_t c = token[k];
    // Byte 0xE9 becomes the four characters \xE9, so the message itself stays in ASCII.
    if (c >= 127) {
      static const char hex[] = "0123456789ABCDEF";
      text += "\\x";
      text += hex[c >> 4];
      text += hex[c & 15];
    } else {
      text += char(c);
    }
  }
  return text;
}

namespace {

bool BreakGiven(void*) { return BreakRaised(); }

// A break ends a reading that waits or goes on block after block.
constexpr SampleInputHooks BreakEndsReading{BreakGiven, nullptr, nullptr};

}  // namespace

bool OpenReported(SampleInput& input, const char* name) {
  const int outcome = OpenSampleInput(input, name, &BreakEndsReading);
  if (outcome == FileInterrupted) Halt(ExitBreak);
  if (outcome == 0) return true;
  Say(FileLabel(name) + ": cannot open: " + OutcomeText(outcome));
  return false;
}

void ReportInputFault(const char* name, int n, int maxVariables, const InputFault& fault) {
  const std::string where = FileLabel(name) + ": " + ElementName(n, fault.Element) + ", at byte " +
                            std::to_string(fault.Offset) + ": ";
  switch (fault.Kind) {
    case InputFaultKind::ReadFailed:
      // Tested before the message, so that a break is not reported as a read error.
      if (fault.SystemError == FileInterrupted) Halt(ExitBreak);
      Say(FileLabel(name) + ": cannot read: " + OutcomeText(fault.SystemError));
      return;
    case InputFaultKind::Missing:
      // While n is being inferred there is no given number to doubt, so the hint is left out.
      Say(where + "not enough elements" + (n >= 0 ? " (is the number of variables right?)" : ""));
      return;
    case InputFaultKind::Malformed:
      Say(where + "not a number: '" + TokenText(fault.Token, fault.TokenLength) + "'");
      return;
    // A failed read with no faulty element means that the element limit was passed.
    case InputFaultKind::None:
      Say(FileLabel(name) + ": more elements than " + std::to_string(maxVariables) +
          " variables have: give the number of variables with -n");
      return;
  }
}

bool VariablesFromCount(const char* name, size_t count, int maxVariables, int& n) {
  // n means, n deviations, n x n correlations and one size make (n + 1)^2: 2601 elements give n =
  // 50.
  if (VariablesOfElementCount(count, maxVariables, n)) return true;
  Say(FileLabel(name) + ": its " + std::to_string(count) + " elements are not (n + 1)^2 for a number of variables n" +
      " up to " + std::to_string(maxVariables) + ": give it with -n");
  return false;
}
