// The powers of ten (see big_integer.h).
#include "exact/big_integer.h"

#include <vector>

namespace {

std::vector<BigInteger> Powers{BigInteger(1)};

}  // namespace

const BigInteger& PowerOfTen(int k) {
  while (Powers.size() <= size_t(k)) Powers.push_back(Powers.back() * 10);
  return Powers[size_t(k)];
}
