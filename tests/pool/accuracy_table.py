#!/usr/bin/env python3
"""The accuracy of pooling k files by a chain of BimixD runs and by bimix-pool,
as a Markdown table of LREs (correct significant digits).

    python3 tests/pool/accuracy_table.py --bin-pool PATH --bin-bimixd PATH
                                         [--repeats R] [--seed S]

Each sample holds 20 to 60 observations of two variables, drawn with a
correlation of about 0.6 around means of about 0, 10^4, 10^6 or 10^7 (standard
deviations near 1 for the first row, near 0.1 for the hard rows); its file
holds its mean, sample standard deviation and correlation with ten decimals,
as the programs write them.  For 2 and for 100 samples, the totals of the
chain "BimixD 2 f1 f2 t; BimixD 2 t f3 t y; ..." and of "bimix-pool f1 ...
fk" are compared with the exact pooling of the files' values (exact_model.py):

    LRE = -log10(|written - exact| / |exact|), capped at the number of
          significant digits written; a written value equal to the exact
          value rounded to its written decimals scores that cap.

Each cell is the mean LRE over R repetitions and both variables (the
correlation: both ordered cells), "2 samples / 100 samples".
"""

import argparse
import decimal
import math
import os
import random
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import exact_model  # noqa: E402
import test_chain  # noqa: E402
from pool_runs import file_names, run_in_folder  # noqa: E402

decimal.getcontext().prec = 60
COUNTS = {"values": 0, "every digit correct": 0}  # of the totals being measured
TALLY = {"chain": [0, 0], "pool": [0, 0]}  # over the whole table
ROWS = [("0", 0.0, 1.0), ("10^4", 1e4, 0.1), ("10^6", 1e6, 0.1), ("10^7", 1e7, 0.1)]
SAMPLES = (2, 100)


def sample_file(rng, centre, spread):
    """One sample's statistics file, from its own observations."""
    m = rng.randint(20, 60)
    xs, ys = [], []
    shift = (rng.gauss(0, spread), rng.gauss(0, spread))
    for _ in range(m):
        a, b = rng.gauss(0, 1), rng.gauss(0, 1)
        xs.append(centre + shift[0] + spread * a)
        ys.append(centre + shift[1] + spread * (0.6 * a + 0.8 * b))
    mx, my = sum(xs) / m, sum(ys) / m
    sx = math.sqrt(sum((x - mx) ** 2 for x in xs) / (m - 1))
    sy = math.sqrt(sum((y - my) ** 2 for y in ys) / (m - 1))
    r = sum((x - mx) * (y - my) for x, y in zip(xs, ys)) / ((m - 1) * sx * sy)
    lines = [[mx, my], [sx, sy], [1.0, r], [r, 1.0]]
    text = "".join("".join(" %13.10f" % v for v in line) + "\r\n" for line in lines) + " %d\r\n" % m
    return text.encode()


def exact_values(files):
    pooled = exact_model.pool([exact_model.read_sample(f, 2) for f in files])

    def value(v):
        sign, a, b = v
        return sign * (decimal.Decimal(a) / decimal.Decimal(b)).sqrt()

    return ([value(v) for v in pooled.means], [value(v) for v in pooled.sds],
            [value(pooled.corr[0][1]), value(pooled.corr[1][0])])


def written_values(data):
    words = data.split()
    means, sds = words[0:2], words[2:4]
    corr = [words[5], words[6]]  # position 2 of line 1, position 1 of line 2
    return means, sds, corr


def lre(text, exact):
    text = text.decode()
    x = decimal.Decimal(text)
    digits = text.lstrip("-").replace(".", "").lstrip("0")
    cap = len(digits) if digits else 1
    places = len(text.split(".")[1]) if "." in text else 0
    rounded = exact.quantize(decimal.Decimal(1).scaleb(-places), rounding=decimal.ROUND_HALF_EVEN)
    COUNTS["values"] += 1
    if x == rounded:
        COUNTS["every digit correct"] += 1
    if x == rounded or exact == 0:
        return float(cap)
    error = abs(x - exact) / abs(exact)
    return min(float(cap), -math.log10(float(error)))


def measure(files, outcome_bytes):
    exact = exact_values(files)
    written = written_values(outcome_bytes)
    return [sum(lre(w, e) for w, e in zip(ws, es)) / len(es) for ws, es in zip(written, exact)]


def bimixd_chain(files):
    result = test_chain.run_bimixd_chain(2, files)
    if result[0] != "ok":
        raise RuntimeError("the BimixD chain stopped: %r" % (result,))
    return result[1]


def bimix_pool(program, files):
    names = file_names(len(files))
    outcome = run_in_folder([program, "-n", "2"] + names, dict(zip(names, files)))
    if outcome.code != 0:
        raise RuntimeError("bimix-pool failed: %r" % outcome)
    return outcome.stdout


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--bin-pool", required=True)
    parser.add_argument("--bin-bimixd", required=True)
    parser.add_argument("--repeats", type=int, default=10)
    parser.add_argument("--seed", type=int, default=2026)
    options = parser.parse_args()
    test_chain.Context.bimixd = os.path.abspath(options.bin_bimixd)
    program = os.path.abspath(options.bin_pool)
    rng = random.Random(options.seed)
    print("| means of the variables about | samples | BimixD chain: mean | SD | correlation "
          "| bimix-pool: mean | SD | correlation |")
    print("|---|---|---|---|---|---|---|---|")
    for label, centre, spread in ROWS:
        cells = {}  # (program, k) -> [mean, sd, r]
        for k in SAMPLES:
            sums = {"chain": [0.0] * 3, "pool": [0.0] * 3}
            for _ in range(options.repeats):
                files = [sample_file(rng, centre, spread) for _ in range(k)]
                for name, out in (("chain", bimixd_chain(files)), ("pool", bimix_pool(program, files))):
                    COUNTS.update(values=0, **{"every digit correct": 0})
                    for i, v in enumerate(measure(files, out)):
                        sums[name][i] += v / options.repeats
                    TALLY[name][0] += COUNTS["every digit correct"]
                    TALLY[name][1] += COUNTS["values"]
            for name in sums:
                cells[(name, k)] = sums[name]
        row = ["%.1f / %.1f" % (cells[(name, SAMPLES[0])][i], cells[(name, SAMPLES[1])][i])
               for name in ("chain", "pool") for i in range(3)]
        print("| %s | %d / %d | %s |" % (label, SAMPLES[0], SAMPLES[1], " | ".join(row)))
    print()
    for name, title in (("chain", "BimixD chain"), ("pool", "bimix-pool")):
        print("%s: %d of %d written values have every written digit correct" % (title, TALLY[name][0], TALLY[name][1]))
    return 0


if __name__ == "__main__":
    sys.exit(main())
