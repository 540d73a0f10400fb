#!/usr/bin/env python3
"""bimix-pool --chain against real chains of BimixD runs.

    python3 tests/pool/test_chain.py --bin-pool PATH --bin-bimixd PATH
                                     [--chains N] [--seed S] [--runner CMD]
                                     [--jobs J]

Each chain of k = 2..8 files of n = 0..6 variables (now and then up to 50) is
run twice in fresh folders, with no controlling terminal and standard input
from /dev/null:
  - as BimixD runs: "BimixD n f1 f2 t.txt", then "BimixD n t.txt fj t.txt y"
    for j = 3..k, stopping at the first step that ends with a run-time stop;
  - as one "bimix-pool --chain -n n -o out.txt f1 ... fk".
A chain whose steps all succeed must give the same bytes and exit 0; a chain
with a stopping step must give the same exit number, one line on standard
error that names that step and gives the core's message of the stop
("runtime error NNN: ..." or, for 106, "not a number: ..."), and no output
file.  The values are those BimixD
accepts, with faults among them: values beyond the six-byte real (205, on
reading or when a pooled value is stored), variables without spread and sizes
of 0 (200 or 207), totals beyond 65535 (refused with 215), malformed numbers
(106).
Prints "N passed, M failed" and exits 1 on any failure.
"""

import argparse
import collections
import concurrent.futures
import math
import os
import random
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

from pool_runs import file_names, run_in_folder, runner_words  # noqa: E402

STOP = re.compile(rb"Runtime error (\d{3})")


class Context:
    pool = None
    bimixd = None
    runner = []


def value_text(rng, value):
    form = rng.randrange(7)
    if form == 0:
        return repr(value)
    if form == 1:
        return "%.12e" % value
    if form == 2:
        return "%.10f" % value if abs(value) < 1e15 else "%.6e" % value
    if form == 3:
        return "%.17g" % value
    if form == 4 and value != 0 and abs(value) < 1e30:
        # a "$" exponent: the value times 10^-e written with E$e
        e = rng.randint(1, 20)
        return ("%.12f" % (value / 10 ** e)) + "E$%X" % e
    if form == 5:
        return ("%.8E" % value).replace("E+", "E")
    return "%.15g" % value


def chain_sizes(rng, k):
    kind = rng.randrange(30)
    if kind == 0:  # totals beyond 65535
        return [rng.choice([30000, 40000, 65535, 50000]) for _ in range(k)]
    if kind == 1:
        return [rng.randint(2, 60) for _ in range(k - 1)] + [rng.choice([65535, 65534, 65500])]
    if kind == 2:  # sizes of 0 and 1, the truncating conversion
        return [rng.choice([0, 1, 1, 2, "150.9", "-1.5", "1.9", "70000"]) for _ in range(k)]
    if kind == 3:
        return [rng.choice([1, 1, 2]) for _ in range(k)]
    return [rng.randint(2, 60) if rng.random() < 0.8 else rng.randint(2, 5000) for _ in range(k)]


def make_chain(seed):
    rng = random.Random(seed)
    k = rng.randint(2, 8)
    n = rng.choice([0, 1, 1, 2, 2, 3, 3, 4, 5, 6]) if rng.random() < 0.97 else rng.randint(7, 50)
    if n == 0:
        k = 2  # a total file of n = 0 is not an input (its first two lines are empty)
    fault = rng.random()
    centres = []
    for _ in range(n):
        scale = 10.0 ** rng.choice([0, 0, 2, 4, 6, 7, 12, -3, 30, 37])
        centre = rng.choice([0.0, rng.uniform(-1, 1) * scale, scale * rng.uniform(0.9, 1.1)])
        spread = max(abs(centre), 1.0) * 10 ** -rng.uniform(0, 6)
        if scale > 1e30:
            spread = scale * rng.uniform(0.01, 1)
        centres.append((centre, spread))
    flat = rng.randrange(n) if n and fault < 0.08 else None  # no spread, equal means
    huge = rng.randrange(n) if n and 0.08 <= fault < 0.12 else None  # beyond the six-byte real
    sizes = chain_sizes(rng, k)
    bad_file = rng.randrange(k)
    flat_mean = rng.choice(["0", "2.5", "-7", "1E$3"])
    files = []
    for f in range(k):
        means, sds = [], []
        for i, (centre, spread) in enumerate(centres):
            if i == flat:
                means.append(flat_mean)
                sds.append(rng.choice(["0", "0.0000000000", "0."]))
                continue
            if i == huge:
                means.append(rng.choice(["1.7E38", "-1.7e38", "1.7014118346e38"]) if f % 2 == 0 else
                             rng.choice(["-1.7e38", "1.7e38", "2e38", "1E$27", "1E400"]))
                sds.append(value_text(rng, abs(rng.gauss(1, 0.3))))
                continue
            means.append(value_text(rng, centre + spread * rng.gauss(0, 1)))
            sds.append(value_text(rng, abs(spread * rng.uniform(0.5, 1.5))))
        lines = [means, sds]
        for j in range(n):
            lines.append(["1.0000000000" if i == j else value_text(rng, max(-1.0, min(1.0, rng.uniform(-1.1, 1.1))))
                          for i in range(n)])
        lines.append([str(sizes[f])])
        if 0.12 <= fault < 0.14 and f == bad_file:  # a malformed number: 106
            line = rng.choice([line for line in lines if line])
            line[rng.randrange(len(line))] = rng.choice(["1,5", "1E4999", "12abc", "--1", "1E", "1.2.3"])
        style = rng.randrange(4)
        lines = [line for line in lines if line]
        if style <= 1:
            text = "".join("".join(" " + v.rjust(13) for v in line) + "\r\n" for line in lines)
        elif style == 2:
            text = "\n".join(" ".join(line) for line in lines)
        else:
            text = "\r".join("\t".join(line) for line in lines) + "\r"
        files.append(text.encode())
    return n, files, [size_count(s) for s in sizes]


def size_count(text):
    """BimixD's count of a size: truncated toward zero, modulo 65536."""
    return int(math.trunc(float(text))) % 65536


def run_bimixd_chain(n, files):
    """The outcome of the chain of BimixD runs: ("ok", bytes), ("stop", number,
    step) or ("own stop", step)."""
    names = file_names(len(files))
    inputs = dict(zip(names, files))
    import tempfile
    import shutil
    folder = tempfile.mkdtemp(prefix="bimix-chain-")
    try:
        for name, data in inputs.items():
            with open(os.path.join(folder, name), "wb") as f:
                f.write(data)
        for step in range(1, len(files)):
            if step == 1:
                args = [str(n), names[0], names[1], "t.txt"]
            else:
                args = [str(n), "t.txt", names[step], "t.txt", "y"]
            before = read_or_none(os.path.join(folder, "t.txt"))
            outcome = run_in_folder(Context.runner + [Context.bimixd] + args, {}, folder=folder)
            stop = STOP.search(outcome.stdout)
            if stop:
                return ("stop", int(stop.group(1)), step, outcome.code)
            after = read_or_none(os.path.join(folder, "t.txt"))
            if outcome.code != 0 or after is None or (step > 1 and after == before and b"Error" in outcome.stderr):
                return ("own stop", step, outcome.code, outcome.stderr[-300:])
        return ("ok", read_or_none(os.path.join(folder, "t.txt")))
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def read_or_none(path):
    try:
        with open(path, "rb") as f:
            return f.read()
    except FileNotFoundError:
        return None


def chain_case(seed):
    n, files, _ = make_chain(seed)
    reference = run_bimixd_chain(n, files)
    names = file_names(len(files))
    inputs = dict(zip(names, files))
    outcome = run_in_folder(Context.runner + [Context.pool, "--chain", "-n", str(n), "-o", "out.txt"] + names,
                            inputs)
    label = "chain seed %d (k %d, n %d)" % (seed, len(files), n)
    problems = []
    kind = reference[0]
    if kind == "own stop":
        return label, "own stop", ["BimixD ended the chain with its own stop at step %d: %r" % (reference[1], reference)]
    if kind == "ok":
        if outcome.code != 0:
            problems.append("exit %d, BimixD's chain succeeded; stderr %r stdout %r" %
                            (outcome.code, outcome.stderr[:300], outcome.stdout[:200]))
        elif outcome.files.get("out.txt") != reference[1]:
            problems.append("bytes differ:\n      got      %r\n      expected %r" %
                            (outcome.files.get("out.txt"), reference[1]))
        return label, "written", problems
    number, step = reference[1], reference[2]
    if outcome.code != number:
        problems.append("exit %d, BimixD stopped at step %d with %d" % (outcome.code, step, number))
    # One line of the core's message after the step that stopped.
    said = "runtime error %d: " % number if number != 106 else "not a number: "
    if not outcome.stderr.startswith(b"bimix-pool: step %d (" % step) or said.encode() not in outcome.stderr or \
            outcome.stderr.count(b"\n") != 1 or outcome.stdout:
        problems.append("no line 'bimix-pool: step %d (...): ... %s...': stdout %r stderr %r" %
                        (step, said, outcome.stdout[:200], outcome.stderr[:300]))
    if "out.txt" in outcome.files:
        problems.append("an output file was written")
    return label, "stop %d" % number, problems


def single_file_case():
    """--chain with one file is refused (exit 1 or 2) and writes nothing."""
    n, files, _ = make_chain(1)
    outcome = run_in_folder(Context.runner + [Context.pool, "--chain", "-n", str(n), "-o", "out.txt", "a.txt"],
                            {"a.txt": files[0]})
    problems = []
    if outcome.code not in (1, 2):
        problems.append("exit %d, expected 1 or 2" % outcome.code)
    if "out.txt" in outcome.files or outcome.stdout:
        problems.append("something was written")
    if not outcome.stderr.startswith(b"bimix-pool: "):
        problems.append("no message: %r" % outcome.stderr[:200])
    return "--chain with one file", "refused", problems


def init_worker(pool, bimixd, runner):
    Context.pool, Context.bimixd, Context.runner = pool, bimixd, runner


def call(seed):
    try:
        return single_file_case() if seed is None else chain_case(seed)
    except Exception as e:
        return "chain seed %d" % seed, "test error", ["test error: %r" % e]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--bin-pool", required=True)
    parser.add_argument("--bin-bimixd", required=True)
    parser.add_argument("--chains", type=int, default=1000)
    parser.add_argument("--seed", type=int, default=18)
    parser.add_argument("--runner", default="")
    parser.add_argument("--jobs", type=int, default=min(8, os.cpu_count() or 1))
    options = parser.parse_args()
    args = (os.path.abspath(options.bin_pool), os.path.abspath(options.bin_bimixd), runner_words(options.runner))
    seeds = [None] + list(range(options.seed * 1000003, options.seed * 1000003 + options.chains))
    passed = failed = 0
    kinds = collections.Counter()
    with concurrent.futures.ProcessPoolExecutor(options.jobs, initializer=init_worker, initargs=args) as pool:
        for label, kind, problems in pool.map(call, seeds, chunksize=8):
            kinds[kind] += 1
            if problems:
                failed += 1
                print("FAIL %s" % label)
                for p in problems[:4]:
                    print("    " + p)
            else:
                passed += 1
    print("outcomes: %s" % ", ".join("%s %d" % kv for kv in sorted(kinds.items())))
    print("%d passed, %d failed" % (passed, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
