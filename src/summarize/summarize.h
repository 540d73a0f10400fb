// bimix-summarize: rows of raw data (CSV, TSV) to sample statistics files,
// exactly, on the public API alone (include/bimix.h).  The process's own
// services come from its shell (src/programs): its parameters, whether a
// break was asked, and whether standard error is a terminal.
#pragma once

struct SummarizeShell {
  // Whether the user asked the run to stop (Ctrl-C).
  int (*Interrupted)(void* context);
  void* Context;
  bool ErrorIsTerminal;
};

// The run of values[1..count]; gives its exit code: 0 success, 1 a problem
// with an input or an output, 2 a usage error, 130 interrupted.
int RunSummarize(int count, char** values, const SummarizeShell& shell);
