// The statistics object's layout and its records (see stats_object.h), and
// bimix_stats_variables, bimix_stats_copy and bimix_stats_free.
#include "library/stats_object.h"

#include <memory>

#include "library/library_errors.h"
#include "pooling/real6.h"
#include "statsfile/layout.h"

uint64_t ElementOfField(int n, int field, int i, int j) {
  const uint64_t v = uint64_t(n);
  auto inRange = [&](int k) { return k >= 1 && k <= n; };
  switch (field) {
    case BIMIX_MEAN: return inRange(i) ? uint64_t(i) : 0;
    case BIMIX_SD: return inRange(i) ? v + uint64_t(i) : 0;
    case BIMIX_CORRELATION: return inRange(i) && inRange(j) ? 2 * v + uint64_t(j - 1) * v + uint64_t(i) : 0;
    case BIMIX_SIZE: return uint64_t(LayoutElementCount(n));
    default: return 0;
  }
}

uint64_t FirstBeyondElement(const bimix_stats& stats) {
  for (size_t k = 0; k < stats.Beyond.size(); ++k)
    if (stats.Beyond[k] != 0) return k + 1;
  return 0;
}

int FailBeyondAt(const bimix_stats& stats, uint64_t element, uint64_t sample, bimix_error* error) {
  if (error != nullptr) {
    error->element = element;
    error->variables = stats.Variables;
    error->sample = sample;
    NameFile(error, stats.Name.c_str());
    const ReadPlace& place = stats.FirstBeyond;
    if (place.Element == element) {
      error->offset = place.Offset;
      error->line = place.Line;
      error->column = place.Column;
      NameToken(error, place.Token);
    }
  }
  return Fail(error, BIMIX_ARITHMETIC, 205);
}

bool FailBeyond(const bimix_stats& stats, uint64_t sample, bimix_error* error) {
  const uint64_t element = FirstBeyondElement(stats);
  if (element == 0) return false;
  FailBeyondAt(stats, element, sample, error);
  return true;
}

void RecordOfViews(int n, const std::vector<Real6>& views, SampleStats& record) {
  const size_t v = size_t(n);
  for (int i = 1; i <= n; ++i) {
    record.Means[size_t(i)] = views[size_t(i - 1)];
    record.StdDevs[size_t(i)] = views[v + size_t(i - 1)];
    for (int j = 1; j <= n; ++j)
      record.Correlations[size_t(i)][size_t(j)] = views[2 * v + size_t(j - 1) * v + size_t(i - 1)];
  }
  record.Size = TruncToCount(Real6ToExtended(views[size_t(LayoutElementCount(n) - 1)]));
}

void SixByteRecord(const bimix_stats& stats, SampleStats& record) { RecordOfViews(stats.Variables, stats.Views, record); }

bimix_stats* NewStats(int n) {
  std::unique_ptr<bimix_stats> stats(new bimix_stats);
  stats->Variables = n;
  const size_t count = size_t(LayoutElementCount(n));
  stats->Values.resize(count);
  stats->Views.resize(count);
  stats->Beyond.assign(count, 0);
  return stats.release();
}

extern "C" {

int bimix_stats_variables(const bimix_stats* stats) { return stats == nullptr ? -1 : stats->Variables; }

bimix_stats* bimix_stats_copy(const bimix_stats* stats, bimix_error* error) {
  return GuardPointer(error, [&]() -> bimix_stats* {
    NoError(error);
    if (stats == nullptr) {
      Refuse(error, "stats is NULL");
      return nullptr;
    }
    return new bimix_stats(*stats);
  });
}

void bimix_stats_free(bimix_stats* stats) { delete stats; }

}  // extern "C"
