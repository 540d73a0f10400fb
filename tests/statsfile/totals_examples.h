// Totals that the tests of the write stage and of the output file write: the
// worked example of two variables, and fifty variables that take several
// blocks.
#pragma once

#include <string>

#include "pooling/real6.h"
#include "statsfile/writer.h"
#include "test_support.h"

inline const std::string WorkedExample =
    " 1234.5678000003 -3.2500000000\r\n"
    "  2.5000000000  0.1250000000\r\n"
    "  1.0000000000 -0.4321000000\r\n"
    " -0.4321000000  1.0000000000\r\n"
    " 150\r\n";

inline TotalStats WorkedExampleTotals() {
  TotalStats t{};
  t.Means[1] = Narrowed(X(1234.5678));
  t.Means[2] = Narrowed(X(-3.25));
  t.StdDevs[1] = Narrowed(X(2.5));
  t.StdDevs[2] = Narrowed(X(0.125));
  t.Correlations[1][2] = t.Correlations[2][1] = Narrowed(X(-0.4321));
  // Whatever the pooling left on the diagonal, the exact 1 is written there.
  t.Correlations[1][1] = Narrowed(X(7.0));
  t.Correlations[2][2] = Narrowed(X(-3.0));
  t.Size = 150;
  return t;
}

// Fifty variables: a file of about 37 kB, handed over in several blocks.
inline TotalStats LargeTotals() {
  TotalStats t{};
  for (int i = 1; i <= 50; ++i) {
    t.Means[i] = Narrowed(Extended(100 * i) + X(0.5));
    t.StdDevs[i] = Narrowed(Extended(i) / 8);
    for (int j = 1; j <= 50; ++j) t.Correlations[i][j] = Narrowed(Extended(i - j) / 64);
  }
  t.Size = 65535;
  return t;
}
