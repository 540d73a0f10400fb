// bimix-pool's messages: each one line on standard error, beginning with
// "bimix-pool: ", naming the file it is about.
#pragma once

#include <string>

#include "runtime/outcome.h"

// Writes "bimix-pool: " + text and a line end to standard error.
void Say(const std::string& text);

// How a file is named in messages: its name in quotes, or "standard input".
std::string FileLabel(const char* name);

// The text of a platform outcome (platform/files.h).
std::string OutcomeText(int outcome);

// What bimix-pool's reads and writes are asked while they wait and between
// blocks: whether a break was raised.
extern const InterruptHook BreakHook;

// The exit codes.
constexpr int ExitSuccess = 0;
constexpr int ExitInputOrOutput = 1;
constexpr int ExitUsage = 2;
constexpr int ExitBreak = 130;  // a break (SIGINT, Ctrl-C) before the result was written
