// The library's statistics object as the extension holds it: one
// bimix_stats, never changed once the package has made it, shared by the
// Python objects that use it.
#pragma once

#include <memory>

#include "bimix.h"

struct StatsFree {
  void operator()(bimix_stats* stats) const { bimix_stats_free(stats); }
};

struct Stats {
  std::unique_ptr<bimix_stats, StatsFree> Held;
  const bimix_stats* Get() const { return Held.get(); }
};

using StatsHandle = std::shared_ptr<Stats>;

inline StatsHandle HandleOf(bimix_stats* stats) {
  return std::make_shared<Stats>(Stats{std::unique_ptr<bimix_stats, StatsFree>(stats)});
}
