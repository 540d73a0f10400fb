// The integers of the exact arithmetic: Boost.Multiprecision's cpp_int, of
// any size, and the powers of ten that scale them.
#pragma once

#include <boost/multiprecision/cpp_int.hpp>

using BigInteger = boost::multiprecision::cpp_int;

// 10^k for k >= 0: the common ones from a table made once for every thread
// (about 4 kB), any larger one computed when asked.
BigInteger PowerOfTen(int k);
