// The statistics object, bimix_stats: one sample's values held exactly, in
// the order a file gives them (the n means, the n standard deviations, the
// n x n correlations line by line, the size), each with its six-byte view.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "bimix.h"
#include "exact/exact_number.h"
#include "pooling/stats.h"

// Where a value was read: its element, its offset from 1, line and column,
// and its token (element 0: not read from a file).
struct ReadPlace {
  uint64_t Element = 0;
  uint64_t Offset = 0;
  uint64_t Line = 0;
  uint64_t Column = 0;
  std::string Token;
};

struct bimix_stats {
  int Variables = 0;
  std::vector<ExactNumber> Values;
  // The six-byte view of each value, and whether it has none (the value
  // lies beyond the six-byte range: BimixD stops with 205 there).
  std::vector<Real6> Views;
  std::vector<uint8_t> Beyond;
  // The file it was read from, for messages ("-": standard input).
  std::string Name;
  // Where the first value without a six-byte view was read.
  ReadPlace FirstBeyond;
  // A result of bimix_stats_pool_pair: the bytes BimixD wrote, which these
  // values are read from.
  std::string Written;
};

// The 1-based element of a value (see bimix_field), or 0 when the field or
// its indices are out of range.
uint64_t ElementOfField(int n, int field, int i, int j);

// The first value without a six-byte view (1-based), or 0.
uint64_t FirstBeyondElement(const bimix_stats& stats);

// BimixD's 205 at the element of stats (and where it was read, when known),
// as the read stage would stop there; gives BIMIX_ARITHMETIC.
int FailBeyondAt(const bimix_stats& stats, uint64_t element, uint64_t sample, bimix_error* error);

// The same at the first value of stats that has no six-byte view; false
// when every value has one.
bool FailBeyond(const bimix_stats& stats, uint64_t sample, bimix_error* error);

// The six-byte views of n variables (2n + n^2 + 1, the file's order) as
// BimixD's record holds them, the size counted as the read stage counts it.
// Run inside EnterCallerFloat.
void RecordOfViews(int n, const std::vector<Real6>& views, SampleStats& record);

// The six-byte views as BimixD's records hold them (n up to StatsCapacity):
// the size counted as the read stage counts it.  Run inside
// EnterCallerFloat.  Every value must have its view.
void SixByteRecord(const bimix_stats& stats, SampleStats& record);

// A new object of n variables from the values of a reading.
bimix_stats* NewStats(int n);
