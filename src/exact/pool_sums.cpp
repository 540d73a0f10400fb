// The exact pooling (see pool_sums.h).
#include "exact/pool_sums.h"

namespace {

// Pools samples in unbounded integers, so no sum overflows or is rounded. AddExactSample adds each
// sample's terms through AddScaled, which lines up the decimal scales. Once all samples are in,
// PooledComoments combines the sums into co-moments multiplied by N, which avoids a division. The
// Pooled functions turn these into quotients, or roots of quotients, and leave all rounding to the
// text.
size_t Cell(int n, int i, int j) { return size_t(j - 1) * size_t(n) + size_t(i - 1); }

// Adds term x 10^-scale to sum, bringing both to the finer scale.
void AddScaled(ScaledInteger& sum, BigInteger term, int scale) {
  // A zero term must not refine the scale, which would only lengthen the sum's integer.
  if (term == 0) return;
  if (sum.Value == 0) {
    sum.Value = std::move(term);
    sum.Scale = scale;
    return;
  }
  // Only the coarser side is multiplied, so the change of scale is exact.
  if (scale > sum.Scale) {
    sum.Value *= PowerOfTen(scale - sum.Scale);
    sum.Scale = scale;
  } else if (scale < sum.Scale) {
    term *= PowerOfTen(sum.Scale - scale);
  }
  sum.Value += term;
}

BigInteger Signed(const ExactNumber& number) { return SignedDigits(number); }

// a x 10^-a.Scale as a plain quotient: numerator and denominator factors.
void ApplyScale(int scale, BigInteger& numerator, BigInteger& denominator) {
  // Scale 2 multiplies the denominator by 100 and scale -2 the numerator, so both stay integers.
  if (scale > 0) denominator *= PowerOfTen(scale);
  if (scale < 0) numerator *= PowerOfTen(-scale);
}

}  // namespace

void StartExactPool(ExactPool& pool, int n) {
  pool.Variables = n;
  pool.Samples = 0;
  pool.Count = 0;
  const size_t cells = size_t(n) * size_t(n);
  pool.Sums.assign(size_t(n), ScaledInteger{0, 0});
  pool.Within.assign(cells, ScaledInteger{0, 0});
  pool.Between.assign(cells, ScaledInteger{0, 0});
}

void AddExactSample(ExactPool& pool, const std::vector<ExactNumber>& elements, const BigInteger& size) {
  const int n = pool.Variables;
  const ExactNumber* means = elements.data();
  const ExactNumber* deviations = means + n;
  const ExactNumber* correlations = deviations + n;
  // A sample of size 1 makes this 0: it adds nothing to Within but still counts in Sums and
  // Between.
  const BigInteger sizeLess1 = size - 1;
  ++pool.Samples;
  pool.Count += size;
  for (int i = 1; i <= n; ++i) {
    const ExactNumber& m = means[i - 1];
    AddScaled(pool.Sums[size_t(i - 1)], size * Signed(m), -m.Exponent);
  }
  for (int j = 1; j <= n; ++j) {
    const ExactNumber& mj = means[j - 1];
    const ExactNumber& sj = deviations[j - 1];
    for (int i = 1; i <= n; ++i) {
      const ExactNumber& mi = means[i - 1];
      const ExactNumber& si = deviations[i - 1];
      const size_t cell = Cell(n, i, j);
      if (i == j) {
        AddScaled(pool.Within[cell], sizeLess1 * Signed(si) * Signed(si), -2 * si.Exponent);
      } else {
        const ExactNumber& r = correlations[cell];
        AddScaled(pool.Within[cell], sizeLess1 * Signed(r) * Signed(si) * Signed(sj),
                  -(r.Exponent + si.Exponent + sj.Exponent));
      }
      // The product of two means has the sum of their exponents, negated here because a scale
      // counts decimals.
      AddScaled(pool.Between[cell], size * Signed(mi) * Signed(mj), -(mi.Exponent + mj.Exponent));
    }
  }
}

void PooledComoments(const ExactPool& pool, PooledMoments& moments) {
  const int n = pool.Variables;
  moments.Comoments.assign(size_t(n) * size_t(n), ScaledInteger{0, 0});
  for (int j = 1; j <= n; ++j) {
    for (int i = 1; i <= n; ++i) {
      const size_t cell = Cell(n, i, j);
      // N (Within + Between) - Sums[i] Sums[j]
      ScaledInteger& c = moments.Comoments[cell];
      // Two samples of size 2 with means 1 and 3 and deviations 1 give Count 4, Sum 8, Within 2
      // and Between 20, so the cell ends as 4 x 2 + 4 x 20 - 8 x 8 = 24.
      AddScaled(c, pool.Count * pool.Within[cell].Value, pool.Within[cell].Scale);
      AddScaled(c, pool.Count * pool.Between[cell].Value, pool.Between[cell].Scale);
      const ScaledInteger &a = pool.Sums[size_t(i - 1)], &b = pool.Sums[size_t(j - 1)];
      // The subtraction is exact, so close values cancel without losing digits.
      AddScaled(c, -(a.Value * b.Value), a.Scale + b.Scale);
    }
  }
}

void MergeExactPool(ExactPool& pool, const ExactPool& from) {
  pool.Samples += from.Samples;
  pool.Count += from.Count;
  for (size_t k = 0; k < pool.Sums.size(); ++k) AddScaled(pool.Sums[k], from.Sums[k].Value, from.Sums[k].Scale);
  for (size_t k = 0; k < pool.Within.size(); ++k) {
    AddScaled(pool.Within[k], from.Within[k].Value, from.Within[k].Scale);
    AddScaled(pool.Between[k], from.Between[k].Value, from.Between[k].Scale);
  }
}

// The integer is 0 exactly when the variance is, whatever its scale, so no tolerance is needed.
bool NoSpread(const PooledMoments& moments, int n, int i) { return moments.Comoments[Cell(n, i, i)].Value == 0; }

ExactValue PooledMean(const ExactPool& pool, int i) {
  const ScaledInteger& sum = pool.Sums[size_t(i - 1)];
  // ExactValue keeps its numerator nonnegative, so the sign goes into Negative.
  ExactValue x{sum.Value < 0, false, abs(sum.Value), pool.Count};
  ApplyScale(sum.Scale, x.Numerator, x.Denominator);
  return x;
}

ExactValue PooledStdDev(const ExactPool& pool, const PooledMoments& moments, int i) {
  // C_ii / (N - 1) = (N C_ii) / (N (N - 1))
  const ScaledInteger& c = moments.Comoments[Cell(pool.Variables, i, i)];
  // Count must be at least 2, or the denominator is 0. A co-moment of 24 with Count 4 gives 24 /
  // (4 x 3) = 2, the variance under the root.
  ExactValue x{false, true, c.Value, pool.Count * (pool.Count - 1)};
  ApplyScale(c.Scale, x.Numerator, x.Denominator);
  return x;
}

ExactValue PooledCorrelation(const ExactPool& pool, const PooledMoments& moments, int i, int j) {
  // r^2 = (N C_ij)^2 / ((N C_ii) (N C_jj)), the sign of C_ij
  const int n = pool.Variables;
  const ScaledInteger& c = moments.Comoments[Cell(n, i, j)];
  const ScaledInteger& ci = moments.Comoments[Cell(n, i, i)];
  const ScaledInteger& cj = moments.Comoments[Cell(n, j, j)];
  // Squaring drops the sign, so it is taken from c first. Both variances must be nonzero, which
  // FormatExactTotals checks with NoSpread beforehand.
  ExactValue x{c.Value < 0, true, c.Value * c.Value, ci.Value * cj.Value};
  // The square doubles c's scale and the divisors' scales come off: 3, 4 and 4 give 6 - 8 = -2, so
  // the numerator is multiplied by 100.
  ApplyScale(2 * c.Scale - ci.Scale - cj.Scale, x.Numerator, x.Denominator);
  return x;
}

ExactValue PooledCovariance(const ExactPool& pool, const PooledMoments& moments, int i, int j) {
  // C_ij / (N - 1) = (N C_ij) / (N (N - 1))
  const ScaledInteger& c = moments.Comoments[Cell(pool.Variables, i, j)];
  ExactValue x{c.Value < 0, false, abs(c.Value), pool.Count * (pool.Count - 1)};
  ApplyScale(c.Scale, x.Numerator, x.Denominator);
  return x;
}

namespace {

// N - k, the divisor of the within-group moments.
BigInteger WithinDivisor(const ExactPool& pool) { return pool.Count - BigInteger(pool.Samples); }

}  // namespace

ExactValue WithinStdDev(const ExactPool& pool, int i) {
  const ScaledInteger& w = pool.Within[Cell(pool.Variables, i, i)];
  ExactValue x{false, true, w.Value, WithinDivisor(pool)};
  ApplyScale(w.Scale, x.Numerator, x.Denominator);
  return x;
}

ExactValue WithinCovariance(const ExactPool& pool, int i, int j) {
  const ScaledInteger& w = pool.Within[Cell(pool.Variables, i, j)];
  ExactValue x{w.Value < 0, false, abs(w.Value), WithinDivisor(pool)};
  ApplyScale(w.Scale, x.Numerator, x.Denominator);
  return x;
}

ExactValue WithinCorrelation(const ExactPool& pool, int i, int j) {
  const int n = pool.Variables;
  const ScaledInteger& w = pool.Within[Cell(n, i, j)];
  const ScaledInteger& wi = pool.Within[Cell(n, i, i)];
  const ScaledInteger& wj = pool.Within[Cell(n, j, j)];
  ExactValue x{w.Value < 0, true, w.Value * w.Value, wi.Value * wj.Value};
  ApplyScale(2 * w.Scale - wi.Scale - wj.Scale, x.Numerator, x.Denominator);
  return x;
}

bool NoWithinSpread(const ExactPool& pool, int i) { return pool.Within[Cell(pool.Variables, i, i)].Value == 0; }
