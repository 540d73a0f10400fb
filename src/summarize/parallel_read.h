// bimix-summarize's reading: every file into the table, in pieces of whole
// records that `jobs` threads summarise into parts of the table while this
// thread reads the next pieces and accounts the finished ones in their
// order, so that the first failure of the files is the one a reading in
// one thread meets; the parts merge exactly, so the result is the same for
// every number of threads.
#pragma once

#include <string>
#include <vector>

#include "bimix.h"

// What the reading tells as it goes: the bytes read so far.
struct ReadProgress {
  void (*Show)(void* context, uint64_t bytes);
  void* Context;
};

// Gives a bimix_kind, with the error filled.
int ReadTableFiles(bimix_table* table, const std::vector<std::string>& files, int jobs, const bimix_hooks* hooks,
                   const ReadProgress& progress, bimix_error* error);
