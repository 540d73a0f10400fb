#!/usr/bin/env python3
"""Pools k statistics files of n variables in binary64 with numpy: the
yardstick that scripts/bench times bimix-pool against.

    python3 bench/pool_numpy.py N FILE... > totals.txt
    python3 bench/pool_numpy.py N @LIST > totals.txt     (the files named in LIST, one a line)

Each file is read with a straightforward parser (whitespace-separated
numbers, float()): n means, n standard deviations, n x n correlations (line j
holds position i = 1..n of variable j's line), the size.  The pooling is the
usual one: N = sum N_f, M = sum N_f m_f / N, co-moments
C = sum (N_f - 1) r_f s_f s_f' + N_f (m_f - M)(m_f - M)', then the sample
standard deviations sqrt(C_ii / (N - 1)) and the correlations
C_ij / sqrt(C_ii C_jj).  The totals are written in the files' layout with ten
decimals.  Memory stays that of one file and the accumulators.
"""

import sys

import numpy as np


def read_sample(path, n):
    with open(path, "rb") as f:
        values = [float(word) for word in f.read().split()[: 2 * n + n * n + 1]]
    means = np.array(values[:n])
    sds = np.array(values[n:2 * n])
    corr = np.array(values[2 * n:2 * n + n * n]).reshape(n, n).T  # [i, j]: position i of line j
    return means, sds, corr, values[-1]


def main():
    n = int(sys.argv[1])
    total = 0.0
    weighted = np.zeros(n)  # sum N_f m_f
    within = np.zeros((n, n))  # sum (N_f - 1) r_f s_f s_f'
    products = np.zeros((n, n))  # sum N_f m_f m_f'
    paths = sys.argv[2:]
    if len(paths) == 1 and paths[0].startswith("@"):
        with open(paths[0][1:]) as listed:
            paths = listed.read().split()
    for path in paths:
        means, sds, corr, size = read_sample(path, n)
        scaled = corr * np.outer(sds, sds)
        np.fill_diagonal(scaled, sds * sds)
        within += (size - 1) * scaled
        products += size * np.outer(means, means)
        weighted += size * means
        total += size
    mean = weighted / total
    co = within + products - total * np.outer(mean, mean)
    variance = np.diag(co).copy()
    sd = np.sqrt(variance / (total - 1))
    r = co / np.sqrt(np.outer(variance, variance))
    np.fill_diagonal(r, 1.0)
    out = [" ".join("%13.10f" % v for v in mean), " ".join("%13.10f" % v for v in sd)]
    out += [" ".join("%13.10f" % v for v in r[:, j]) for j in range(n)]
    out.append("%d" % total)
    sys.stdout.write("".join(" " + line + "\r\n" for line in out))


if __name__ == "__main__":
    main()
