#!/usr/bin/env python3
"""Writes a made-up table of raw data for the benchmarks of bimix-summarize:
10 numeric columns (x0 .. x9: normal values with six decimals around 100,
around 0, whole numbers below 1000, and seven more around 100) and the given
number of rows, from a fixed seed, about 97 bytes a row.

    python3 bench/summarize_rows.py ROWS FILE
"""

import sys

import numpy as np


def main():
    rows, path = int(sys.argv[1]), sys.argv[2]
    random = np.random.default_rng(27)
    with open(path, "w") as f:
        f.write(",".join("x%d" % i for i in range(10)) + "\n")
        for start in range(0, rows, 200000):
            count = min(200000, rows - start)
            block = random.normal(100, 15, (count, 10))
            block[:, 1] = random.normal(0, 1, count)
            block[:, 2] = random.integers(0, 1000, count)
            np.savetxt(f, block, fmt=["%.6f", "%.6f", "%d"] + ["%.6f"] * 7, delimiter=",")


if __name__ == "__main__":
    main()
