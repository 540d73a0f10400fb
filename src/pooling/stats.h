// The records of a run: one sample's statistics as read from its file, and the
// pooled totals, which have the same fields.  Arrays are indexed from 1, as
// the variables are counted, and sized for the larger of the two programs'
// capacities; only indices 1..n of a run are ever set.
#pragma once

#include <array>
#include <cstdint>

#include "pooling/real6.h"

constexpr int StatsCapacity = 50;

using VariableArray = std::array<Real6, StatsCapacity + 1>;

struct SampleStats {
  VariableArray Means;
  VariableArray StdDevs;
  // Correlations[i][j] is the number at position i of correlation line j.
  std::array<VariableArray, StatsCapacity + 1> Correlations;
  uint16_t Size;
};

using TotalStats = SampleStats;
