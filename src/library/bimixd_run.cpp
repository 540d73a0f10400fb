// One BimixD run in memory (see bimixd_run.h).
#include "library/bimixd_run.h"

#include <memory>
#include <vector>

#include "library/caller_float.h"
#include "library/reading.h"
#include "pooling/pool.h"
#include "statsfile/writer.h"

int PoolAndWrite(const SampleStats& first, const SampleStats& second, int n, std::string& text) {
  std::unique_ptr<TotalStats> totals(new TotalStats{});
  std::unique_ptr<char[]> bytes(new char[MaxTotalsBytes]);
  const CallerFloatScope arithmetic;
  const int stop = PoolSamplesMasked(first, second, n, *totals);
  if (stop != 0) return stop;
  text.assign(bytes.get(), FormatTotals(n, *totals, bytes.get()));
  return 0;
}

bimix_stats* ReadWritten(const std::string& text, int n, bimix_error* error) {
  const SampleOrigin origin = BytesOrigin(text.data(), text.size(), nullptr);
  std::unique_ptr<SampleInput> input(new SampleInput);
  SampleReading reading;
  reading.Variables = n;
  reading.SixByte = true;
  std::vector<ExactNumber> elements;
  if (ReadSample(*input, origin, reading, elements, error) != BIMIX_OK) return nullptr;
  std::unique_ptr<bimix_stats> stats(StatsOfReading(origin, reading, elements));
  stats->Written = text;
  return stats.release();
}
