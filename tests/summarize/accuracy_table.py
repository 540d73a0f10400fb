#!/usr/bin/env python3
"""The accuracy table of the README's bimix-summarize section: data that
split into groups, summarised per group and pooled, against the exact
statistics of all rows.

    /usr/bin/python3 tests/summarize/accuracy_table.py --bin build/bimix-summarize --pool build/bimix-pool

For each row of the table, `repeats` data sets of k groups of 20 to 60 rows
of two variables around the mean shown (standard deviations near 1 and
0.1, correlated, written with six decimals) are summarised four ways:

  - bimix-summarize --by group -d 26, then bimix-pool -d 26 of the groups'
    files;
  - the numpy route: pandas' groupby mean, std and corr in binary64, each
    group's statistics written with 17 significant digits, pooled by
    bimix-pool -d 26;
  - numpy on all rows at once: mean, std (ddof=1), corrcoef, in binary64;
  - bimix-summarize -d 26 of all rows (exact: every written digit correct).

LRE is the number of correct significant digits of a value against the
exact statistic (fractions.Fraction, math.isqrt), capped at the digits that
26 decimals give a value of its size, averaged over the two variables (one
correlation) and the repetitions.
"""

import argparse
import math
import os
import random
import subprocess
import sys
import tempfile
from decimal import Decimal, getcontext
from fractions import Fraction

import numpy
import pandas

getcontext().prec = 80


def exact_stats(rows):
    n = len(rows)
    means = [sum(r[i] for r in rows) / n for i in range(2)]
    dev = [[r[i] - means[i] for r in rows] for i in range(2)]
    var = [sum(d * d for d in dev[i]) / (n - 1) for i in range(2)]
    cov = sum(a * b for a, b in zip(dev[0], dev[1])) / (n - 1)
    sds = [Decimal(v.numerator) / Decimal(v.denominator) for v in var]
    sds = [s.sqrt() for s in sds]
    corr = Decimal(cov.numerator) / Decimal(cov.denominator) / (sds[0] * sds[1])
    return [Decimal(m.numerator) / Decimal(m.denominator) for m in means], sds, corr


def lre(got, exact):
    got, exact = Decimal(got), Decimal(exact)
    if exact == 0:
        return 26.0
    # The significant digits that 26 decimals carry for this value.
    cap = 26 + max(0, exact.copy_abs().adjusted() + 1)
    if got == exact:
        return float(cap)
    return max(0.0, min(float(cap), -float(((got - exact).copy_abs() / exact.copy_abs()).log10())))


def layout(means, sds, corr, size):
    def f(x):
        return " %s" % x
    return "".join(f(m) for m in means) + "\r\n" + "".join(f(s) for s in sds) + "\r\n" + \
        " 1 %s\r\n %s 1\r\n %d\r\n" % (corr, corr, size)


def written(text):
    words = text.split()
    return [words[0], words[1]], [words[2], words[3]], words[5]


def table_rows(rng, center, groups):
    rows, texts = [], []
    for g in range(groups):
        for _ in range(rng.randint(20, 60)):
            a = rng.gauss(center, 1.0)
            b = center + 0.08 * (a - center) + rng.gauss(0, 0.06)
            x, y = "%.6f" % a, "%.6f" % b
            texts.append((x, y, "g%03d" % g))
            rows.append((Fraction(x), Fraction(y)))
    return rows, texts


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--bin", required=True)
    parser.add_argument("--pool", required=True)
    parser.add_argument("--repeats", type=int, default=5)
    options = parser.parse_args()
    rng = random.Random(2718)
    ways = ["bimix-summarize by group, bimix-pool", "numpy by group, bimix-pool", "numpy, all rows",
            "bimix-summarize, all rows"]
    print("| means about | groups | " + " | ".join("%s: mean / SD / correlation" % w for w in ways) + " |")
    print("|---|---|" + "---|" * len(ways))
    for center in (0, 10 ** 4, 10 ** 6, 10 ** 8):
        for groups in (2, 100):
            scores = [[0.0, 0.0, 0.0] for _ in ways]
            for _ in range(options.repeats):
                rows, texts = table_rows(rng, center, groups)
                exact = exact_stats(rows)
                with tempfile.TemporaryDirectory() as folder:
                    path = os.path.join(folder, "t.csv")
                    with open(path, "w") as f:
                        f.write("x,y,group\n" + "".join("%s,%s,%s\n" % t for t in texts))
                    out = os.path.join(folder, "groups")
                    os.mkdir(out)
                    subprocess.run([options.bin, "--by", "group", "--out-dir", out, "-d", "26", "-q", path], check=True)
                    files = sorted(os.path.join(out, n) for n in os.listdir(out) if n != "index.csv")
                    ours = subprocess.run([options.pool, "-d", "26"] + files, check=True, capture_output=True).stdout
                    # The numpy route: binary64 statistics per group, 17 digits each.
                    frame = pandas.read_csv(path)
                    numpy_files = []
                    for name, part in frame.groupby("group"):
                        m, s, r = part[["x", "y"]].mean(), part[["x", "y"]].std(), part["x"].corr(part["y"])
                        p = os.path.join(folder, "n-%s.txt" % name)
                        with open(p, "w", newline="") as f:
                            f.write(layout(["%.17g" % v for v in m], ["%.17g" % v for v in s], "%.17g" % r, len(part)))
                        numpy_files.append(p)
                    theirs = subprocess.run([options.pool, "-d", "26"] + numpy_files, check=True,
                                            capture_output=True).stdout
                    values = frame[["x", "y"]].to_numpy()
                    whole = (["%.17g" % v for v in values.mean(axis=0)], ["%.17g" % v for v in values.std(axis=0, ddof=1)],
                             "%.17g" % numpy.corrcoef(values.T)[0, 1])
                    all_rows = subprocess.run([options.bin, "-d", "26", "-q", "-c", "x,y", path], check=True,
                                              capture_output=True).stdout
                results = [written(ours.decode()), written(theirs.decode()), whole, written(all_rows.decode())]
                for w, (means, sds, corr) in enumerate(results):
                    scores[w][0] += sum(lre(means[i], exact[0][i]) for i in range(2)) / 2
                    scores[w][1] += sum(lre(sds[i], exact[1][i]) for i in range(2)) / 2
                    scores[w][2] += lre(corr, exact[2])
            cells = ["%.1f / %.1f / %.1f" % tuple(v / options.repeats for v in s) for s in scores]
            print("| 10^%d | %d | %s |" % (int(math.log10(center)) if center else 0, groups, " | ".join(cells)))
            sys.stdout.flush()


if __name__ == "__main__":
    main()
