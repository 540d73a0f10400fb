// The checks of a sample's statistics (see sample_check.h).
#include "exact/sample_check.h"

#include <algorithm>
#include <string>

namespace {

BigInteger Signed(const ExactNumber& x) { return SignedDigits(x); }

// x x 10^scale, for a scale at which x is whole (scale >= -x.Exponent).
BigInteger AtScale(const ExactNumber& x, int scale) { return Signed(x) * PowerOfTen(x.Exponent + scale); }

// The sign of |x| - 1.
int CompareMagnitudeWithOne(const ExactNumber& x) {
  const int scale = std::max(0, -x.Exponent);
  const BigInteger magnitude = MagnitudeDigits(x) * PowerOfTen(x.Exponent + scale);
  const BigInteger& one = PowerOfTen(scale);
  return magnitude > one ? 1 : magnitude == one ? 0 : -1;
}

// Whether a and b differ by more than half a unit of each one's last
// written place: 2 |a - b| > 10^-pa + 10^-pb.
bool BeyondRounding(const ExactNumber& a, const ExactNumber& b) {
  const int scale = std::max({0, a.Places, b.Places, -a.Exponent, -b.Exponent});
  const BigInteger difference = abs(AtScale(a, scale) - AtScale(b, scale));
  return 2 * difference > PowerOfTen(scale - std::min(a.Places, scale)) + PowerOfTen(scale - std::min(b.Places, scale));
}

// Whether the symmetric integer matrix m (n x n, row-major) is positive
// semidefinite: fraction-free elimination (each entry stays a minor of m, an
// exact integer) with a positive diagonal pivot at each step; the Schur
// complement keeps the signs of its entries, so a negative diagonal, or a
// zero diagonal with a nonzero entry in its row, means not semidefinite.
bool PositiveSemidefinite(std::vector<BigInteger> m, int n) {
  auto at = [&](int i, int j) -> BigInteger& { return m[size_t(i) * size_t(n) + size_t(j)]; };
  BigInteger previous = 1;
  for (int k = 0; k < n; ++k) {
    int pivot = -1;
    for (int p = k; p < n; ++p) {
      if (at(p, p) < 0) return false;
      if (pivot < 0 && at(p, p) > 0) pivot = p;
    }
    if (pivot < 0) {
      for (int i = k; i < n; ++i)
        for (int j = k; j < n; ++j)
          if (at(i, j) != 0) return false;
      return true;
    }
    if (pivot != k) {
      for (int j = 0; j < n; ++j) std::swap(at(pivot, j), at(k, j));
      for (int i = 0; i < n; ++i) std::swap(at(i, pivot), at(i, k));
    }
    for (int i = k + 1; i < n; ++i)
      for (int j = k + 1; j < n; ++j) at(i, j) = (at(k, k) * at(i, j) - at(i, k) * at(k, j)) / previous;
    previous = at(k, k);
  }
  return true;
}

}  // namespace

bool CheckSample(int n, const std::vector<ExactNumber>& elements, const BigInteger& size,
                 void (*found)(void* context, const SampleFinding& finding), void* context) {
  bool possible = true;
  auto Report = [&](SampleFindingKind kind, uint64_t element, const std::string& what) {
    found(context, SampleFinding{kind, element, what, false});
    possible = false;
  };
  const ExactNumber* deviations = elements.data() + n;
  const ExactNumber* correlations = deviations + n;
  auto Cell = [&](int i, int j) { return size_t(j - 1) * size_t(n) + size_t(i - 1); };
  auto ElementOf = [&](int i, int j) { return uint64_t(2 * n) + Cell(i, j) + 1; };
  for (int i = 1; i <= n; ++i) {
    const ExactNumber& s = deviations[i - 1];
    if (s.Negative) Report(SampleFindingKind::NegativeSd, uint64_t(n + i), "a standard deviation below 0");
    if (size == 1 && !IsZero(s))
      Report(SampleFindingKind::SizeOneSpread, uint64_t(n + i), "a nonzero standard deviation with a sample size of 1");
  }
  // The scale of the matrix's integers: every cell and every half unit of
  // a cell's last written place whole at it.
  int scale = 0;
  for (int j = 1; j <= n; ++j) {
    for (int i = 1; i <= n; ++i) {
      const ExactNumber& r = correlations[Cell(i, j)];
      scale = std::max(scale, -r.Exponent);
      if (i != j) scale = std::max(scale, r.Places + 1);
      if (i == j) {
        if (r.Negative || CompareMagnitudeWithOne(r) != 0)
          Report(SampleFindingKind::Diagonal, ElementOf(i, j), "a diagonal correlation other than 1");
      } else {
        if (CompareMagnitudeWithOne(r) > 0)
          Report(SampleFindingKind::CorrelationRange, ElementOf(i, j), "a correlation outside [-1, 1]");
        if (i < j && BeyondRounding(r, correlations[Cell(j, i)]))
          Report(SampleFindingKind::Asymmetric, ElementOf(i, j),
                 "differs from correlation line " + std::to_string(i) + ", position " + std::to_string(j) +
                     " by more than the rounding of their decimals");
      }
    }
  }
  if (n >= 1) {
    // 2S at the scale, and the shift 2s of the rounding (sample_check.h).
    std::vector<BigInteger> m(size_t(n) * size_t(n));
    BigInteger shift = 0;
    auto HalfUnit = [&](const ExactNumber& r) { return 5 * PowerOfTen(scale - r.Places - 1); };
    for (int i = 1; i <= n; ++i) {
      BigInteger row = 0;
      for (int j = 1; j <= n; ++j) {
        const ExactNumber &a = correlations[Cell(i, j)], &b = correlations[Cell(j, i)];
        m[size_t(i - 1) * size_t(n) + size_t(j - 1)] = AtScale(a, scale) + AtScale(b, scale);
        if (i != j) row += HalfUnit(a) + HalfUnit(b);
      }
      shift = std::max(shift, row);
    }
    if (!PositiveSemidefinite(m, n)) {
      for (int i = 0; i < n; ++i) m[size_t(i) * size_t(n) + size_t(i)] += shift;
      if (PositiveSemidefinite(std::move(m), n)) {
        found(context, SampleFinding{SampleFindingKind::NotPositiveSemidefiniteAsWritten, 0,
                                     "the correlation matrix is not positive semidefinite as written, but may be "
                                     "within the rounding of its decimals",
                                     true});
      } else {
        Report(SampleFindingKind::NotPositiveSemidefinite, 0,
               "the correlation matrix is not positive semidefinite, nor is any matrix within the rounding of its "
               "decimals");
      }
    }
  }
  return possible;
}
