// The integers of the exact arithmetic: Boost.Multiprecision's cpp_int, of
// any size, and the powers of ten that scale them.
#pragma once

#include <boost/multiprecision/cpp_int.hpp>

using BigInteger = boost::multiprecision::cpp_int;

// 10^k for k >= 0, made once and kept.
const BigInteger& PowerOfTen(int k);
