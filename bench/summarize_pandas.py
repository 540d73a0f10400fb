#!/usr/bin/env python3
"""The yardstick that scripts/bench times bimix-summarize against: pandas
reads a CSV file and computes the means, the standard deviations (N - 1) and
the correlation matrix of its columns in binary64, as an analyst would.

    python3 bench/summarize_pandas.py FILE
"""

import sys

import pandas


def main():
    table = pandas.read_csv(sys.argv[1])
    means, sds, correlations = table.mean(), table.std(), table.corr()
    print(len(table), float(means.iloc[0]), float(sds.iloc[0]), float(correlations.iloc[0, 1]))


if __name__ == "__main__":
    main()
