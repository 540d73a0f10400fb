// The exact pooling against a second exact method: the stated formula with
// the deviations from the pooled mean, in Boost's rationals.  The written
// values are compared as exact numbers (a quotient, or the square of a root
// with its sign), on seeded random samples of all scales.
#include <gtest/gtest.h>

#include <boost/multiprecision/cpp_int.hpp>

#include <random>

#include "exact/pool_sums.h"
#include "exact_support.h"

namespace {

using Rational = boost::multiprecision::cpp_rational;

Rational RationalOf(const ExactNumber& x) {
  Rational r(SignedDigits(x));
  if (x.Exponent > 0) r *= Rational(PowerOfTen(x.Exponent));
  if (x.Exponent < 0) r /= Rational(PowerOfTen(-x.Exponent));
  return r;
}

// The square of |x| (or |x| itself for a quotient) with x's sign.
Rational SignedSquare(const ExactValue& x) {
  Rational r(x.Numerator, x.Denominator);
  return x.Negative ? Rational(-r) : r;
}

struct Sample {
  std::vector<ExactNumber> Elements;
  BigInteger Size;
};

std::string RandomText(std::mt19937_64& random, int maxDigits, int minExponent, int maxExponent) {
  std::uniform_int_distribution<int> digits(1, maxDigits), exponent(minExponent, maxExponent), digit(0, 9);
  std::string text = random() % 3 == 0 ? "-" : "";
  const int count = digits(random);
  for (int k = 0; k < count; ++k) text += char('0' + digit(random));
  return text + "E" + std::to_string(exponent(random));
}

Sample RandomSample(std::mt19937_64& random, int n, int maxDigits) {
  std::vector<std::string> texts;
  for (int i = 0; i < n; ++i) texts.push_back(RandomText(random, maxDigits, -12, 8));
  for (int i = 0; i < n; ++i) texts.push_back(RandomText(random, maxDigits, -14, 4));
  for (int k = 0; k < n * n; ++k) texts.push_back(RandomText(random, maxDigits, -maxDigits - 1, -maxDigits + 1));
  Sample sample{ElementsOf(texts), BigInteger(1 + random() % (random() % 2 ? 5 : 1000000000))};
  return sample;
}

TEST(PoolSumsTest, AgreesWithTheFormulaOfDeviationsFromThePooledMean) {
  std::mt19937_64 random(20261225);
  for (int trial = 0; trial < 200; ++trial) {
    const int n = 1 + int(random() % 5), k = 1 + int(random() % 6);
    const int maxDigits = trial % 2 ? 6 : 24;
    std::vector<Sample> samples;
    ExactPool pool;
    StartExactPool(pool, n);
    for (int f = 0; f < k; ++f) {
      samples.push_back(RandomSample(random, n, maxDigits));
      AddExactSample(pool, samples.back().Elements, samples.back().Size);
    }
    if (pool.Count < 2) continue;
    PooledMoments moments;
    PooledComoments(pool, moments);

    // The stated formula, straight.
    Rational N = 0;
    for (const Sample& s : samples) N += Rational(s.Size);
    std::vector<Rational> M(size_t(n), Rational(0));
    for (int i = 0; i < n; ++i) {
      for (const Sample& s : samples) M[size_t(i)] += Rational(s.Size) * RationalOf(s.Elements[size_t(i)]);
      M[size_t(i)] /= N;
    }
    auto C = [&](int i, int j) {
      Rational c = 0;
      for (const Sample& s : samples) {
        const Rational Nf(s.Size);
        const Rational si = RationalOf(s.Elements[size_t(n + i)]), sj = RationalOf(s.Elements[size_t(n + j)]);
        const Rational r = i == j ? Rational(1) : RationalOf(s.Elements[size_t(2 * n + j * n + i)]);
        c += (Nf - 1) * r * si * sj +
             Nf * (RationalOf(s.Elements[size_t(i)]) - M[size_t(i)]) * (RationalOf(s.Elements[size_t(j)]) - M[size_t(j)]);
      }
      return c;
    };
    for (int i = 0; i < n; ++i) {
      EXPECT_EQ(SignedSquare(PooledMean(pool, i + 1)), M[size_t(i)]) << trial;
      EXPECT_EQ(SignedSquare(PooledStdDev(pool, moments, i + 1)), C(i, i) / (N - 1)) << trial;
    }
    for (int j = 0; j < n; ++j) {
      for (int i = 0; i < n; ++i) {
        if (i == j || NoSpread(moments, n, i + 1) || NoSpread(moments, n, j + 1)) continue;
        const Rational c = C(i, j);
        const Rational expected = (c < 0 ? -1 : 1) * c * c / (C(i, i) * C(j, j));
        EXPECT_EQ(SignedSquare(PooledCorrelation(pool, moments, i + 1, j + 1)), expected) << trial;
      }
    }
  }
}

TEST(PoolSumsTest, PoolsEachOrderedCellFromItsOwnCells) {
  // Two samples of two variables whose correlation matrices are not
  // symmetric: [1][2] and [2][1] are pooled apart.
  ExactPool pool;
  StartExactPool(pool, 2);
  AddExactSample(pool, ElementsOf({"0", "0", "1", "1", "1", "0.5", "-0.5", "1"}), BigInteger(3));
  AddExactSample(pool, ElementsOf({"0", "0", "1", "1", "1", "0.5", "-0.5", "1"}), BigInteger(3));
  PooledMoments moments;
  PooledComoments(pool, moments);
  // [2][1] is position 2 of correlation line 1.
  EXPECT_EQ(TextOf(PooledCorrelation(pool, moments, 2, 1)), "0.5000000000");
  EXPECT_EQ(TextOf(PooledCorrelation(pool, moments, 1, 2)), "-0.5000000000");
  // C_11 = 2 x (3 - 1) x 1^2 = 4 over N - 1 = 5.
  EXPECT_EQ(TextOf(PooledStdDev(pool, moments, 1)), "0.8944271910");
}

}  // namespace
