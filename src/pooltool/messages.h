// bimix-pool's messages: each one line on standard error that begins with
// "bimix-pool: ".  The core's errors and findings are given in the core's
// own words (bimix_error_text, bimix_finding_text); the program adds only
// its usage problems and the step of a chain.
#pragma once

#include <string>

#include "bimix.h"

// Writes "bimix-pool: " + text and a line end to standard error.
void Say(const std::string& text);

// The core's one-line message of an error, or of a finding.
std::string ErrorMessage(const bimix_error& error);
std::string FindingMessage(const bimix_finding& finding);
// The core's line about a temporary file that a write left behind, or "".
std::string LeftoverMessage(const bimix_error& error);

// The exit codes.
constexpr int ExitSuccess = 0;
constexpr int ExitInputOrOutput = 1;
constexpr int ExitUsage = 2;
constexpr int ExitBreak = 130;  // a break (SIGINT, Ctrl-C) before the result was written
