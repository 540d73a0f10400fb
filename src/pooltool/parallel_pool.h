// The exact pooling of many files on several threads: each thread takes
// the next file of the list, adds it to a pool of its own, and at the end
// the pools are merged (bimix_pool_merge), which gives the same sums as one
// pool of every file, whatever the number of threads and the order of the
// files.  What a run tells is made the same for every number of threads
// too: the first failure is that of the first file in the list that fails,
// and the findings are told in the order of the files, up to that one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "bimix.h"

// A finding of a file, kept until the pooling ends.
struct KeptFinding {
  int Severity;
  std::string Message;  // the core's line (bimix_finding_text)
};

struct ParallelPooling {
  // What is asked.
  int Variables = -1;  // BIMIX_INFER: from the first file
  bool Check = false;
  int Jobs = 1;
  int (*Interrupted)(void* context) = nullptr;  // the hooks' question, asked of every file
  // What is found: the pool of every file (null on failure), the findings
  // in the order of the files, and the first failure.
  bimix_pool* Pool = nullptr;
  std::vector<KeptFinding> Findings;
  bool Failed = false;
  bimix_error Error{};
};

// Pools the files (paths; "" for standard input).  On success Pool holds
// them all, the caller frees it.
void PoolInParallel(const std::vector<std::string>& files, ParallelPooling& pooling);
