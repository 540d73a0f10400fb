#!/usr/bin/env python3
"""Writes the k made-up statistics files of n variables that scripts/bench
pools three ways (bimix-pool, a chain of BimixD runs, numpy).

    python3 bench/pool_samples.py FOLDER [K] [N]        (default 100 files, n = 50)

The files are f001.txt ... in the layout the programs write (ten decimals),
with the values of the made-up inputs of BimixD's own benchmark
(bench/sample_files.cpp): means in [-1000, 1000], standard deviations in
[0.5, 100], a symmetric correlation matrix within [-0.95, 0.95], and sizes of
20 to 600, so that the total stays within BimixD's 16-bit count.
"""

import os
import random
import sys


def main():
    folder = sys.argv[1]
    k = int(sys.argv[2]) if len(sys.argv) > 2 else 100
    n = int(sys.argv[3]) if len(sys.argv) > 3 else 50
    rng = random.Random(50)
    for f in range(k):
        means = [rng.uniform(-1000, 1000) for _ in range(n)]
        sds = [rng.uniform(0.5, 100) for _ in range(n)]
        r = [[1.0] * n for _ in range(n)]
        for i in range(n):
            for j in range(i + 1, n):
                r[i][j] = r[j][i] = rng.uniform(-0.95, 0.95)
        lines = [means, sds] + r
        text = "".join("".join(" %13.10f" % v for v in line) + "\r\n" for line in lines)
        text += " %d\r\n" % rng.randint(20, 600)
        with open(os.path.join(folder, "f%03d.txt" % (f + 1)), "w", newline="") as out:
            out.write(text)


if __name__ == "__main__":
    main()
