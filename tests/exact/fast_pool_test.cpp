// The fixed-width sums against the general ones: the same integers at the
// same scales after every sample, on seeded random samples that fit and
// that overflow; a sample that does not fit leaves the sums as they were.
#include <gtest/gtest.h>

#include <random>

#include "exact/fast_pool.h"
#include "exact/pool_sums.h"
#include "exact_support.h"

namespace {

std::string RandomText(std::mt19937_64& random, int maxDigits) {
  std::string text = random() % 2 ? "-" : "";
  const int count = 1 + int(random() % uint64_t(maxDigits));
  for (int k = 0; k < count; ++k) text += char('0' + random() % 10);
  const int exponent = int(random() % 24) - 16;
  return text + "E" + std::to_string(exponent);
}

void ExpectSameSums(const ExactPool& a, const ExactPool& b, int trial) {
  ASSERT_EQ(a.Count, b.Count) << trial;
  auto Same = [&](const std::vector<ScaledInteger>& x, const std::vector<ScaledInteger>& y) {
    ASSERT_EQ(x.size(), y.size());
    for (size_t k = 0; k < x.size(); ++k) {
      EXPECT_EQ(x[k].Value, y[k].Value) << trial << " cell " << k;
      if (x[k].Value != 0) {
        EXPECT_EQ(x[k].Scale, y[k].Scale) << trial << " cell " << k;
      }
    }
  };
  Same(a.Sums, b.Sums);
  Same(a.Within, b.Within);
  Same(a.Between, b.Between);
}

TEST(FastPoolTest, GivesTheGeneralSumsOrLeavesThemWhole) {
  std::mt19937_64 random(18);
  int fitted = 0, refused = 0;
  for (int trial = 0; trial < 400; ++trial) {
    const int n = 1 + int(random() % 6), k = 1 + int(random() % 8);
    ExactPool general, fromFast;
    FastPool fast;
    StartExactPool(general, n);
    StartFastPool(fast, n);
    bool onFast = true;
    for (int f = 0; f < k; ++f) {
      // Mostly numbers that fit; some of up to 20 digits, which may not.
      const int maxDigits = random() % 4 == 0 ? 20 : 1 + int(random() % 12);
      std::vector<std::string> texts;
      for (int e = 0; e < 2 * n + n * n; ++e) texts.push_back(RandomText(random, maxDigits));
      const std::vector<ExactNumber> elements = ElementsOf(texts);
      const BigInteger size(1 + random() % (random() % 3 == 0 ? 4000000000000000000ULL : 100));
      AddExactSample(general, elements, size);
      if (!onFast) {
        AddExactSample(fromFast, elements, size);
        continue;
      }
      ExactPool before;
      FastPoolToExact(fast, before);
      if (AddFastSample(fast, elements, size)) {
        ++fitted;
        continue;
      }
      ++refused;
      ExactPool after;
      FastPoolToExact(fast, after);
      ExpectSameSums(before, after, trial);
      fromFast = after;
      AddExactSample(fromFast, elements, size);
      onFast = false;
    }
    if (onFast) FastPoolToExact(fast, fromFast);
    ExpectSameSums(general, fromFast, trial);
  }
  // Both ways were taken often.
  EXPECT_GT(fitted, 200);
  EXPECT_GT(refused, 50);
}

}  // namespace
