// Console output of the run driver: an output statement is composed from
// pieces and handed to the console as one write.
#pragma once

#include <cstddef>
#include <cstdint>

#include "console/console.h"

// The console every statement goes to (set once at start-up).
void UseConsole(const ConsoleOps* console);
const ConsoleOps& CurrentConsole();

// Pieces of the statement being composed.
void Put(const char* text);
void PutNumber(int64_t value);

// Hands the statement over, with a line end after it (SayLine) or without.
void Say();
void SayLine();

// A statement of one text.
void Say(const char* text);
void SayLine(const char* text);
