// The moves between the library's records and the programs' (see
// sample_records.h).
#include "library/sample_records.h"

#include <cstring>
#include <string>

namespace {

// Copies samples between the library's records and the programs' own, and writes exact numbers as
// decimal digits. Put and Take move a value's six bytes unchanged, so nothing is rounded in either
// direction. StatsToSample and SampleToStats mirror each other index by index, from 1 on the
// programs' side and from 0 on the library's, and a change to one needs the same change in the
// other.
void Put(const Real6& value, bimix_real6& out) { memcpy(out.bytes, value.Bytes.data(), 6); }
void Take(const bimix_real6& value, Real6& out) { memcpy(out.Bytes.data(), value.bytes, 6); }

}  // namespace

// corr[l][p] is position p of line l; Correlations[i][j] position i of line j.
void StatsToSample(const SampleStats& stats, int n, bimix_sample& sample) {
  for (int i = 1; i <= n; ++i) {
    Put(stats.Means[i], sample.means[i - 1]);
    Put(stats.StdDevs[i], sample.sds[i - 1]);
    for (int j = 1; j <= n; ++j) Put(stats.Correlations[i][j], sample.corr[j - 1][i - 1]);
  }
  sample.size = stats.Size;
}

void SampleToStats(const bimix_sample& sample, int n, SampleStats& stats) {
  for (int i = 1; i <= n; ++i) {
    Take(sample.means[i - 1], stats.Means[i]);
    Take(sample.sds[i - 1], stats.StdDevs[i]);
    for (int j = 1; j <= n; ++j) Take(sample.corr[j - 1][i - 1], stats.Correlations[i][j]);
  }
  stats.Size = sample.size;
}

void DecimalOf(const ExactNumber& number, bimix_decimal& decimal) {
  decimal.negative = number.Negative ? 1 : 0;
  decimal.exponent = number.Exponent;
  std::string digits;
  if (number.Small) {
    const int64_t d = number.SmallDigits;
    // Negating as uint64_t also works for the lowest int64_t: -9223372036854775808 gives
    // 9223372036854775808, which int64_t cannot hold.
    digits = std::to_string(d < 0 ? 0 - uint64_t(d) : uint64_t(d));
  } else {
    digits = number.Digits.str();
  }
  const size_t kept = digits.size() < sizeof decimal.digits - 1 ? digits.size() : sizeof decimal.digits - 1;
  memcpy(decimal.digits, digits.data(), kept);
  decimal.digits[kept] = '\0';
}
