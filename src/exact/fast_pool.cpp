// The fixed-width pooling (see fast_pool.h).
//
// Narrow: every product and sum of 128-bit integers is checked for overflow;
// the first that overflows makes the sum wide.  Wide: a term is a product of
// at most four factors below 2^62 (a size, digits of at most 18 significant
// places), so it is below 2^248 and never overflows 256 bits; a sum and a
// term are added only when both lie below 2^192 (so the sum stays below
// 2^193), and a scale is raised only by a multiplication by a power of ten
// whose result stays below 2^253.  Beyond that the sample is refused.
#include "exact/fast_pool.h"

#include <utility>

namespace {

constexpr unsigned SumBits = 253;   // every wide sum stays below 2^SumBits
constexpr int MaxWidePower = 75;    // 10^75 < 2^250
constexpr int MaxNarrowPower = 38;  // 10^38 < 2^127

struct NarrowPowers {
  __int128 Values[MaxNarrowPower + 1];
  constexpr NarrowPowers() : Values() {
    Values[0] = 1;
    for (int k = 1; k <= MaxNarrowPower; ++k) Values[k] = Values[k - 1] * 10;
  }
};
constexpr NarrowPowers Narrow10;

// The same in 256 bits, made by the compiler: shared by every thread, and
// written by none.
struct WidePowers {
  FixedInteger Values[MaxWidePower + 1];
  constexpr WidePowers() : Values() {
    Values[0] = 1;
    for (int k = 1; k <= MaxWidePower; ++k) Values[k] = Values[k - 1] * 10;
  }
};
constexpr WidePowers Wide10;

constexpr FixedInteger AdditionBound = FixedInteger(1) << 192;

bool BelowAdditionBound(const FixedInteger& value) { return value < AdditionBound && value > -AdditionBound; }

// The bits of |value| (0 for zero).
unsigned BitsOf(const FixedInteger& value) { return value == 0 ? 0 : unsigned(msb(abs(value))) + 1; }

// A term of a sum: narrow when its product fits 128 bits.
struct Term {
  bool IsNarrow;
  __int128 Narrow;
  FixedInteger Wide;
  int Scale;
};

// The term a x b x c (each below 2^62 in magnitude) at scale.
Term Product(int64_t a, int64_t b, int64_t c, int scale) {
  Term term;
  term.Scale = scale;
  const __int128 ab = __int128(a) * b;  // below 2^124
  term.IsNarrow = !__builtin_mul_overflow(ab, __int128(c), &term.Narrow);
  if (!term.IsNarrow) term.Wide = FixedInteger(ab) * c;
  return term;
}

// The same for a x b x c x d.
Term Product(int64_t a, int64_t b, int64_t c, int64_t d, int scale) {
  Term term;
  term.Scale = scale;
  const __int128 ab = __int128(a) * b, cd = __int128(c) * d;
  term.IsNarrow = !__builtin_mul_overflow(ab, cd, &term.Narrow);
  if (!term.IsNarrow) term.Wide = FixedInteger(ab) * FixedInteger(cd);
  return term;
}

bool ScaleNarrow(__int128& value, int power) {
  return power <= MaxNarrowPower && !__builtin_mul_overflow(value, Narrow10.Values[power], &value);
}

bool ScaleWide(FixedInteger& value, int power) {
  if (power > MaxWidePower) return false;
  // 10^power < 2^(3.33 power): bits(value) + 4 power bounds the product's bits.
  if (BitsOf(value) + 4 * unsigned(power) >= SumBits) return false;
  value *= Wide10.Values[power];
  return true;
}

// A sum in its place: the narrow part and the wide value beside it.
struct SumAt {
  FastSum& Part;
  FixedInteger& Wide;
};
SumAt At(FastSums& sums, size_t k) { return SumAt{sums.Narrow[k], sums.Wide[k]}; }

// next = sum + term in 128 bits; false when something overflows.
bool AddNarrow(const FastSum& sum, const Term& term, FastSum& next) {
  __int128 value = sum.Narrow, addend = term.Narrow;
  int scale = sum.Scale;
  if (sum.Narrow == 0) {
    scale = term.Scale;
  } else if (term.Scale > sum.Scale) {
    if (!ScaleNarrow(value, term.Scale - sum.Scale)) return false;
    scale = term.Scale;
  } else if (term.Scale < sum.Scale) {
    if (!ScaleNarrow(addend, sum.Scale - term.Scale)) return false;
  }
  if (__builtin_add_overflow(value, addend, &next.Narrow)) return false;
  next.Scale = scale;
  next.IsWide = false;
  return true;
}

// next = sum + term in 256 bits; false when it does not fit.
bool AddWide(const SumAt& sum, const Term& term, const SumAt& next) {
  FixedInteger value = sum.Part.IsWide ? sum.Wide : FixedInteger(sum.Part.Narrow);
  FixedInteger addend = term.IsNarrow ? FixedInteger(term.Narrow) : term.Wide;
  int scale = sum.Part.Scale;
  if (value == 0) {
    scale = term.Scale;
  } else if (term.Scale > scale) {
    if (!ScaleWide(value, term.Scale - scale)) return false;
    scale = term.Scale;
  } else if (term.Scale < scale) {
    if (!ScaleWide(addend, scale - term.Scale)) return false;
  }
  if (!BelowAdditionBound(value) || !BelowAdditionBound(addend)) return false;
  next.Wide = value + addend;
  next.Part.Narrow = 0;
  next.Part.Scale = scale;
  next.Part.IsWide = true;
  return true;
}

void Copy(const SumAt& sum, const SumAt& next) {
  next.Part = sum.Part;
  if (sum.Part.IsWide) next.Wide = sum.Wide;
}

// next = sum + term, at the finer of the two scales.
bool AddTerm(const SumAt& sum, const Term& term, const SumAt& next) {
  if (term.IsNarrow && term.Narrow == 0) {
    Copy(sum, next);
    return true;
  }
  if (!sum.Part.IsWide && term.IsNarrow && AddNarrow(sum.Part, term, next.Part)) return true;
  return AddWide(sum, term, next);
}

ScaledInteger ToScaled(const FastSums& sums, size_t k) {
  const FastSum& sum = sums.Narrow[k];
  if (sum.IsWide) return ScaledInteger{BigInteger(sums.Wide[k]), sum.Scale};
  const bool negative = sum.Narrow < 0;
  const unsigned __int128 magnitude = negative ? -(unsigned __int128)sum.Narrow : (unsigned __int128)sum.Narrow;
  BigInteger big = uint64_t(magnitude >> 64);
  big <<= 64;
  big += uint64_t(magnitude);
  return ScaledInteger{negative ? BigInteger(-big) : big, sum.Scale};
}

void StartSums(FastSums& sums, size_t count) {
  sums.Narrow.assign(count, FastSum{0, 0, false});
  sums.Wide.assign(count, FixedInteger(0));
}

void Swap(FastSums& a, FastSums& b) {
  std::swap(a.Narrow, b.Narrow);
  std::swap(a.Wide, b.Wide);
}

// Indices are 1-based: with n = 3, [2][3] is at 2 x 3 + 1 = 7.
size_t Cell(int n, int i, int j) { return size_t(j - 1) * size_t(n) + size_t(i - 1); }

}  // namespace

void StartFastPool(FastPool& pool, int n) {
  pool.Variables = n;
  pool.Samples = 0;
  pool.Count = 0;
  const size_t cells = size_t(n) * size_t(n);
  StartSums(pool.Sums, size_t(n));
  StartSums(pool.Within, cells);
  StartSums(pool.Between, cells);
  StartSums(pool.NextSums, size_t(n));
  StartSums(pool.NextWithin, cells);
  StartSums(pool.NextBetween, cells);
}

bool AddFastSample(FastPool& pool, const std::vector<ExactNumber>& elements, const BigInteger& size) {
  const int n = pool.Variables;
  const size_t count = 2 * size_t(n) + size_t(n) * size_t(n);
  for (size_t k = 0; k < count; ++k)
    if (!elements[k].Small) return false;
  if (size >= BigInteger(1) << 62) return false;
  const int64_t N = static_cast<int64_t>(size), NLess1 = N - 1;
  if (!BelowAdditionBound(pool.Count)) return false;
  const ExactNumber* means = elements.data();
  const ExactNumber* deviations = means + n;
  const ExactNumber* correlations = deviations + n;

  for (int i = 1; i <= n; ++i) {
    const ExactNumber& m = means[i - 1];
    const size_t k = size_t(i - 1);
    if (!AddTerm(At(pool.Sums, k), Product(N, m.SmallDigits, 1, -m.Exponent), At(pool.NextSums, k))) return false;
  }
  for (int j = 1; j <= n; ++j) {
    const ExactNumber& mj = means[j - 1];
    const ExactNumber& sj = deviations[j - 1];
    for (int i = 1; i <= n; ++i) {
      const ExactNumber& mi = means[i - 1];
      const ExactNumber& si = deviations[i - 1];
      const size_t cell = Cell(n, i, j);
      const ExactNumber& r = correlations[cell];
      const Term within = i == j ? Product(si.SmallDigits, si.SmallDigits, NLess1, -2 * si.Exponent)
                                 : Product(si.SmallDigits, sj.SmallDigits, r.SmallDigits, NLess1,
                                           -(r.Exponent + si.Exponent + sj.Exponent));
      if (!AddTerm(At(pool.Within, cell), within, At(pool.NextWithin, cell))) return false;
      // The between-sample term is the same for [i][j] and [j][i].
      if (i < j) {
        Copy(At(pool.NextBetween, Cell(n, j, i)), At(pool.NextBetween, cell));
        continue;
      }
      if (!AddTerm(At(pool.Between, cell), Product(mi.SmallDigits, mj.SmallDigits, N, -(mi.Exponent + mj.Exponent)),
                   At(pool.NextBetween, cell)))
        return false;
    }
  }
  Swap(pool.Sums, pool.NextSums);
  Swap(pool.Within, pool.NextWithin);
  Swap(pool.Between, pool.NextBetween);
  pool.Count += N;
  ++pool.Samples;
  return true;
}

void FastPoolToExact(const FastPool& fast, ExactPool& pool) {
  const int n = fast.Variables;
  StartExactPool(pool, n);
  pool.Samples = fast.Samples;
  pool.Count = BigInteger(fast.Count);
  for (size_t k = 0; k < fast.Sums.Narrow.size(); ++k) pool.Sums[k] = ToScaled(fast.Sums, k);
  for (size_t k = 0; k < fast.Within.Narrow.size(); ++k) {
    pool.Within[k] = ToScaled(fast.Within, k);
    pool.Between[k] = ToScaled(fast.Between, k);
  }
}
