// The summary object, bimix_summary: a summary of raw data (exact/summary.h)
// with its variables' names, held by itself or, for a group of a table, a
// view of the table's own summary.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "bimix.h"
#include "exact/summary.h"

struct bimix_summary {
  Summary Own;
  Summary* Sums = &Own;  // Own, or the table's summary this views
  std::shared_ptr<const std::vector<std::string>> Names;  // null: no names
  bool DropMissing = false;

  bimix_summary() = default;
  bimix_summary(const bimix_summary&) = delete;
  bimix_summary& operator=(const bimix_summary&) = delete;
};

// Whether two summaries have the same variables: their number and names.
bool SameVariables(const bimix_summary& a, const bimix_summary& b);

// The finished text of a summary (form, decimals); gives a kind.
int FormatSummaryText(const bimix_summary& summary, int form, int decimals, const bimix_hooks* hooks,
                      std::string& text, bimix_error* error);
