// The fixed texts of the dialogue (see messages.h).
#include "driver/messages.h"

#include "driver/console_text.h"

// The texts are composed with Put and PutNumber in the one shared statement buffer, and Say or
// SayLine hands it to the console. Nothing here ends the run: after a stop message the caller
// halts.
const char* const CountPrompt = "Number of variables             = ";
const char* const FirstInputPrompt = "input file correlation matrix 1 = ";
const char* const SecondInputPrompt = "input file correlation matrix 2 = ";
const char* const OutputPrompt = "output correlation matrix total = ";

namespace {

void SayFileLine(const char* programPath, const char* name) {
  Put(programPath);
  Put("\\");
  Put(name);
  SayLine();
}

}  // namespace

// For the parameter "12x" the position shown is 3, the first character that could not be used.
void SayCountNotSpecified(const char* parameter, int errorPos) {
  SayLine("Error: First parameter (= number of items) is not correctly specified!");
  Put("       String read = '");
  Put(parameter);
  Put("', error at position: ");
  PutNumber(errorPos);
  SayLine();
  SayLine("       (Program stopped)");
}

// The caller also comes here with a negative count, so -5 is reported under the same wording.
void SayCountTooLarge(int maxItems, int32_t count) {
  SayLine();
  Put("Error: Number of items may not exceed ");
  PutNumber(maxItems);
  Put("!");
  SayLine();
  Put("       Number of items specified: ");
  PutNumber(count);
  SayLine();
  SayLine("       (Program stopped.)");
}

void SayInputMissing(const char* programPath, const char* name) {
  SayLine();
  SayLine("input-file");
  SayFileLine(programPath, name);
  SayLine("does not exist!");
  SayProgramStopped();
}

void AskOverwrite(const char* programPath, const char* name) {
  SayLine();
  SayLine("output-file");
  SayFileLine(programPath, name);
  // No line end follows, so the answer is awaited on the same line; the caller ends that line once
  // it has the answer.
  Say("exists already. Overwrite? (Y/N) ");
}

void SayProgramStopped() { SayLine("(program stopped)"); }

void SayNotEnoughElements(const char* name) {
  SayLine();
  Put("Error: Not enough elements in '");
  Put(name);
  Put("' found!");
  SayLine();
  SayLine("       Number of Items (=variables) correct?");
  SayLine("       (Program stopped)");
}
