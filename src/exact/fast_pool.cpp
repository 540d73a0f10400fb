// The fixed-width pooling (see fast_pool.h).  Every product and sum is
// checked for overflow; a scale is raised only by an exact multiplication by
// a power of ten that fits.
#include "exact/fast_pool.h"

#include <utility>

namespace {

// Pools samples in 128-bit integers for as long as they fit. Each sum is Value x 10^-Scale, and
// AddTerm aligns the scales before adding. AddFastSample makes a sample's new sums in the Next
// vectors and swaps them in only once every one has fitted, so a false return leaves the sums in
// force intact. FastPoolToExact then hands them to the general path at the same scales.
constexpr int MaxPower = 38;  // 10^38 < 2^127

struct PowerTable {
  __int128 Values[MaxPower + 1];
  constexpr PowerTable() : Values() {
    Values[0] = 1;
    for (int k = 1; k <= MaxPower; ++k) Values[k] = Values[k - 1] * 10;
  }
};
// Worked out at compile time, where an overflow is an error, so too large a MaxPower would not
// build.
constexpr PowerTable Powers;

// The factors are passed by value, so product may be the same variable as one of them. After a
// false return it holds no usable number.
bool Multiply(__int128 a, __int128 b, __int128& product) { return !__builtin_mul_overflow(a, b, &product); }

// The power must not be negative; AddTerm compares the scales first. Above 38 no nonzero value
// could fit, since 10^39 exceeds 2^127.
bool Scale(__int128& value, int power) {
  return power <= MaxPower && Multiply(value, Powers.Values[power], value);
}

// next = sum + term x 10^-scale, at the finer of the two scales.
bool AddTerm(const FastSum& sum, __int128 term, int scale, FastSum& next) {
  next = sum;
  // A zero adds nothing, so its scale must not force the sum to a finer one that might overflow.
  if (term == 0) return true;
  // A zero sum takes the term's scale as it is, even a coarser one, which keeps the integers
  // small.
  if (sum.Value == 0) {
    next = FastSum{term, scale};
    return true;
  }
  // For example 1.5 (15 at scale 1) plus 0.25 (25 at scale 2) becomes 150 + 25 = 175 at scale 2.
  if (scale > sum.Scale) {
    if (!Scale(next.Value, scale - sum.Scale)) return false;
    next.Scale = scale;
  } else if (scale < sum.Scale) {
    if (!Scale(term, sum.Scale - scale)) return false;
  }
  return !__builtin_add_overflow(next.Value, term, &next.Value);
}

BigInteger ToBig(__int128 value) {
  const bool negative = value < 0;
  // Negated as unsigned, because the magnitude of -2^127 does not fit the signed type.
  unsigned __int128 magnitude = negative ? -(unsigned __int128)value : (unsigned __int128)value;
  BigInteger big = uint64_t(magnitude >> 64);
  big <<= 64;
  big += uint64_t(magnitude);
  return negative ? BigInteger(-big) : big;
}

ScaledInteger ToScaled(const FastSum& sum) { return ScaledInteger{ToBig(sum.Value), sum.Scale}; }

// Indices are 1-based: with n = 3, [2][3] is at 2 x 3 + 1 = 7.
size_t Cell(int n, int i, int j) { return size_t(j - 1) * size_t(n) + size_t(i - 1); }

}  // namespace

void StartFastPool(FastPool& pool, int n) {
  pool.Variables = n;
  pool.Samples = 0;
  pool.Count = 0;
  const size_t cells = size_t(n) * size_t(n);
  pool.Sums.assign(size_t(n), FastSum{0, 0});
  pool.Within.assign(cells, FastSum{0, 0});
  pool.Between.assign(cells, FastSum{0, 0});
  // The Next vectors need the same sizes: AddFastSample writes them by index and then swaps them
  // with the sums.
  pool.NextSums.assign(size_t(n), FastSum{0, 0});
  pool.NextWithin.assign(cells, FastSum{0, 0});
  pool.NextBetween.assign(cells, FastSum{0, 0});
}

bool AddFastSample(FastPool& pool, const std::vector<ExactNumber>& elements, const BigInteger& size) {
  const int n = pool.Variables;
  const size_t count = 2 * size_t(n) + size_t(n) * size_t(n);
  // SmallDigits is used below only for elements that pass here; the size, the last element, comes
  // in as its own argument.
  for (size_t k = 0; k < count; ++k)
    if (!elements[k].Small) return false;
  // Below 2^62 the conversion to int64_t keeps the whole value.
  if (size >= BigInteger(1) << 62) return false;
  const __int128 N = __int128(static_cast<int64_t>(size)), NLess1 = N - 1;
  __int128 total;
  if (__builtin_add_overflow(pool.Count, N, &total)) return false;
  const ExactNumber* means = elements.data();
  const ExactNumber* deviations = means + n;
  const ExactNumber* correlations = deviations + n;

  for (int i = 1; i <= n; ++i) {
    const ExactNumber& m = means[i - 1];
    __int128 term;
    // A mean of 12.5 (125, exponent -1) with N = 4 gives the term 500 at scale 1.
    if (!Multiply(N, m.SmallDigits, term)) return false;
    if (!AddTerm(pool.Sums[size_t(i - 1)], term, -m.Exponent, pool.NextSums[size_t(i - 1)])) return false;
  }
  for (int j = 1; j <= n; ++j) {
    const ExactNumber& mj = means[j - 1];
    const ExactNumber& sj = deviations[j - 1];
    for (int i = 1; i <= n; ++i) {
      const ExactNumber& mi = means[i - 1];
      const ExactNumber& si = deviations[i - 1];
      const size_t cell = Cell(n, i, j);
      __int128 within;
      int withinScale;
      if (i == j) {
        if (!Multiply(NLess1, si.SmallDigits, within) || !Multiply(within, si.SmallDigits, within)) return false;
        withinScale = -2 * si.Exponent;
      } else {
        const ExactNumber& r = correlations[cell];
        if (!Multiply(NLess1, r.SmallDigits, within) || !Multiply(within, si.SmallDigits, within) ||
            !Multiply(within, sj.SmallDigits, within))
          return false;
        // The exponents add up as the digits multiply: N - 1 = 9, r = 0.5, deviations 1.2 and 3
        // give 9 x 5 x 12 x 3 = 1620 at scale 2, or 16.2.
        withinScale = -(r.Exponent + si.Exponent + sj.Exponent);
      }
      if (!AddTerm(pool.Within[cell], within, withinScale, pool.NextWithin[cell])) return false;
      // The between-sample term is the same for [i][j] and [j][i].
      if (i < j) {
        // Cell [j][i] was made when the outer loop stood at i, which is less than j, so it is
        // ready to copy.
        pool.NextBetween[cell] = pool.NextBetween[Cell(n, j, i)];
        continue;
      }
      __int128 between;
      if (!Multiply(N, mi.SmallDigits, between) || !Multiply(between, mj.SmallDigits, between)) return false;
      if (!AddTerm(pool.Between[cell], between, -(mi.Exponent + mj.Exponent), pool.NextBetween[cell])) return false;
    }
  }
  // Nothing can fail from here on. The old sums land in the Next vectors, where the following
  // sample overwrites every cell.
  std::swap(pool.Sums, pool.NextSums);
  std::swap(pool.Within, pool.NextWithin);
  std::swap(pool.Between, pool.NextBetween);
  pool.Count = total;
  ++pool.Samples;
  return true;
}

void FastPoolToExact(const FastPool& fast, ExactPool& pool) {
  const int n = fast.Variables;
  // Starting the pool afresh discards whatever it held, so this must come before any sample is
  // added to it.
  StartExactPool(pool, n);
  pool.Samples = fast.Samples;
  pool.Count = ToBig(fast.Count);
  for (size_t k = 0; k < fast.Sums.size(); ++k) pool.Sums[k] = ToScaled(fast.Sums[k]);
  for (size_t k = 0; k < fast.Within.size(); ++k) {
    pool.Within[k] = ToScaled(fast.Within[k]);
    pool.Between[k] = ToScaled(fast.Between[k]);
  }
}
