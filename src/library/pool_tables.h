// The tables of a pooled result (bimix_pool_format_as): the pooled
// statistics of a kind as CSV or JSON, every value rounded once, with the
// variables' names.
#pragma once

#include <string>
#include <vector>

#include "exact/exact_totals.h"

// The names of n variables from the caller's (null: x1, x2, ...); on a
// problem, false with what it is in *problem.
bool TableNames(int n, const char* const* names, std::vector<std::string>& out, std::string* problem);

// The table of statistics (whose Problem() is None) in CSV or JSON.
void CsvTable(const PooledStatistics& statistics, int decimals, const std::vector<std::string>& names,
              std::string& out);
void JsonTable(const PooledStatistics& statistics, bool within, int decimals, const std::vector<std::string>& names,
               std::string& out);
