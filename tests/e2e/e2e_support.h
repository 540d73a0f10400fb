// What the end-to-end tests share: the console texts of the program (prompts
// and message blocks, with line ends as "\n"), the fixture files, the
// expectation of a whole run and the check of a run against it.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "e2e/pty_harness.h"

// The four prompts.
extern const std::string CountPrompt;
extern const std::string FirstPrompt;
extern const std::string SecondPrompt;
extern const std::string OutputPrompt;

// The end of a successful run.
extern const std::string Finished;

// The content of an output file that a run must leave as it was.
extern const std::string OldOutput;

std::string BlockA(const std::string& parameter, int position);  // count not a number
std::string BlockB(long count);                                  // count out of range
// Blocks C and D name the program's own file: program names the one that ran
// (UnprivilegedProgramPath() for a run of an ordinary user).
std::string BlockC(const std::string& name, const std::string& program = ProgramPath());  // input missing
std::string BlockD(const std::string& name,
                   const std::string& program = ProgramPath());  // the overwrite question, up to the answer
std::string Refused();                        // the line end after the answer and "(program stopped)"
std::string Accepted();                       // the line end after the answer and the end of the run
std::string NotEnough(const std::string& name);

// A file of tests/fixtures/e2e.
std::string Fixture(const std::string& name);

// "\n" -> "\r\n".
std::string WithCrLf(const std::string& text);

struct Expected {
  int Exit = 0;
  int Signal = 0;           // when the run must end by this signal instead
  std::string Console;      // exact, line ends as "\n"
  int Report = 0;           // standard output must be the stop report of this number
  std::string Stdout;       // otherwise it must be exactly this
  std::map<std::string, std::string> Files;  // every regular file afterwards, exactly
  std::map<std::string, std::string> Links;  // every symbolic link afterwards
  std::map<std::string, long long> LargeFiles;  // every large file afterwards, by its size
};

// Checks every part of a run against what was expected.
void CheckRun(const RunResult& result, const Expected& expected);

// The parameters as one readable line, for the name of a case.
std::string ArgsText(const std::vector<std::string>& args);
