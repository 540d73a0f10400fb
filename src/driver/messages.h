// The message blocks of the run's own stops, and the other fixed texts of the
// dialogue.  Each line is one console statement.
#pragma once

#include <cstdint>

// The prompts: 34 characters each, ending in "= ".
extern const char* const CountPrompt;
extern const char* const FirstInputPrompt;
extern const char* const SecondInputPrompt;
extern const char* const OutputPrompt;

// Block A: parameter 1 cannot be converted.
void SayCountNotSpecified(const char* parameter, int errorPos);

// Block B: the count lies outside 0..maxItems.
void SayCountTooLarge(int maxItems, int32_t count);

// Block C: an input file does not exist.
void SayInputMissing(const char* programPath, const char* name);

// Block D up to its question, which stays open for the answer.
void AskOverwrite(const char* programPath, const char* name);

// The closing line of blocks C and D.
void SayProgramStopped();

// The report of a file that ran out of elements.
void SayNotEnoughElements(const char* name);
