// The powers of ten (see big_integer.h).
#include "exact/big_integer.h"

#include <array>
#include <mutex>

namespace {

// The powers that the pooling and the texts of values of up to 64 digits
// use (the texts' tests of square roots go to 10^72); each below 2^266, so
// the table is about 4 kB.
constexpr int TabledPowers = 80;

using PowerTable = std::array<BigInteger, TabledPowers + 1>;

// Filled once, under the flag, and only read from then on.
const PowerTable& Powers() {
  static std::once_flag made;
  static PowerTable table;
  std::call_once(made, [] {
    table[0] = 1;
    for (int k = 1; k <= TabledPowers; ++k) table[size_t(k)] = table[size_t(k - 1)] * 10;
  });
  return table;
}

}  // namespace

BigInteger PowerOfTen(int k) {
  const PowerTable& table = Powers();
  if (k <= TabledPowers) return table[size_t(k)];
  return boost::multiprecision::pow(table[TabledPowers], unsigned(k / TabledPowers)) *
         table[size_t(k % TabledPowers)];
}
