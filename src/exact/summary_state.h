// The saved state of a summary: its settled sums (summary_sums.h) and its
// variables' names as bytes, the same on every build and processor, so that
// a state saved anywhere loads and merges anywhere.
//
// Version 1.  Every whole number is unsigned and little-endian (u8, u32,
// u64); a big integer is a u8 sign (0 for zero or more, 1 below zero), a u32
// count L and the L bytes of its magnitude, the lowest first, with no zero
// byte at the top (zero: sign 0, L 0).
//
//   "BIMIXSUM"                 8 bytes
//   version                    u32, 1
//   n                          u32, the variables
//   rows                       u64, the rows summarised (Count)
//   dropped                    u64, the rows left out for a missing value
//   named                      u8, 1 when the variables have names, else 0
//   names (when named)         n times: u32 length, the name's bytes
//   scales                     n times: u32 Decimal, u32 Binary
//   sums                       n big integers: Sums[1..n]
//   products                   n (n + 1) / 2 big integers: Between[i][j]
//                              for j = 1..n, i = 1..j
//   check                      u32, the CRC-32 (the polynomial of zlib's
//                              and PNG's) of every byte before it
//
// Nothing follows the check.  A state is read back only when every part is
// as written: the marker, the version, the lengths, the canonical form of
// each integer and the check.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "exact/summary_sums.h"

constexpr uint32_t SummaryStateVersion = 1;

// The most variables a state may hold, and the finest scale it may give.
constexpr uint32_t MostStateVariables = 100000;
constexpr uint32_t MostStateScale = 1u << 20;

void SaveSummaryState(const SummarySums& sums, const std::vector<std::string>* names, std::string& bytes);

enum class StateProblem {
  None,
  NotAState,       // no marker: these bytes are not a summary's state
  OtherVersion,    // the marker, but another version (in *version)
  Damaged,         // a length, an integer or the check is not as written
};

// Reads a state; names are given when it has them (named then true).
StateProblem LoadSummaryState(const uint8_t* bytes, size_t length, SummarySums& sums, bool& named,
                              std::vector<std::string>& names, uint32_t* version);
