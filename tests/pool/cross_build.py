#!/usr/bin/env python3
"""The same seeded pools through several builds of bimix-pool: the same bytes.

    python3 tests/pool/cross_build.py [--build LABEL=PATH[::RUNNER]]...
                                      [--cases N] [--chains N] [--seed S]

Without --build, every build found of the usual ones is used:
    x86-64     build/bimix-pool
    software   build-software/bimix-pool   (the software 80-bit arithmetic)
    aarch64    build-aarch64/bimix-pool    under qemu-aarch64 -L /usr/aarch64-linux-gnu
    windows    build-windows/bimix-pool.exe under build-windows/wine-run
Each pool (pool_generator.py, N of them, a few at full size) and each chain
(test_chain.py's, run with --chain) is run by every build in a fresh folder;
the exit code and the bytes written must be the same for all, and for the
pools equal to the exact model's.  Prints "N passed, M failed".
"""

import argparse
import concurrent.futures
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, HERE)

import pool_generator  # noqa: E402
import test_chain  # noqa: E402
import test_exact  # noqa: E402
from pool_runs import file_names, run_in_folder, runner_words  # noqa: E402

USUAL = [
    ("x86-64", "build/bimix-pool", ""),
    ("software", "build-software/bimix-pool", ""),
    ("aarch64", "build-aarch64/bimix-pool", "qemu-aarch64 -L /usr/aarch64-linux-gnu"),
    ("windows", "build-windows/bimix-pool.exe", "build-windows/wine-run"),
]

BUILDS = []


def parse_build(text):
    label, _, rest = text.partition("=")
    path, _, runner = rest.partition("::")
    return label, os.path.abspath(path), runner


def outcome_of(build, args, files):
    label, path, runner = build
    words = runner_words(runner)
    if words and os.path.exists(os.path.join(ROOT, words[0])):
        words[0] = os.path.join(ROOT, words[0])
    outcome = run_in_folder(words + [path] + args, files, timeout=300)
    # the stop report's location differs between builds
    return outcome.code, test_chain.STOP.sub(rb"Runtime error \1", outcome.stdout)


def pool_case(seed):
    pool = pool_generator.make_pool(seed, full_size=seed % 25 == 0)
    names = file_names(len(pool.files))
    args = pool.args(names)
    if pool.decimals != 10:
        args = ["-d", str(pool.decimals)] + args
    files = dict(zip(names, pool.files))
    kind, expected, _ = test_exact.expect_model(pool.files, pool.n if pool.give_n else None, pool.decimals)
    results = [(b[0], outcome_of(b, args, files)) for b in BUILDS]
    problems = []
    if kind == "ok" and results[0][1] != (0, expected):  # (beyond 2^63 - 1 a size may be refused)
        problems.append("%s differs from the exact model: exit %d" % (results[0][0], results[0][1][0]))
    for label, result in results[1:]:
        if result != results[0][1]:
            problems.append("%s differs from %s: exit %d vs %d, %s" % (
                label, results[0][0], result[0], results[0][1][0],
                test_exact.first_difference(result[1], results[0][1][1])))
    return "pool seed %d (k %d, n %d)" % (seed, len(pool.files), pool.n), problems


def chain_case(seed):
    n, files, _ = test_chain.make_chain(seed)
    names = file_names(len(files))
    args = ["--chain", "-n", str(n)] + names
    results = [(b[0], outcome_of(b, args, dict(zip(names, files)))) for b in BUILDS]
    problems = ["%s differs from %s: %r vs %r" % (label, results[0][0], result, results[0][1])
                for label, result in results[1:] if result != results[0][1]]
    return "chain seed %d (k %d, n %d)" % (seed, len(files), n), problems


def call(job):
    function, seed = job
    try:
        return function(seed)
    except Exception as e:
        return "%s %d" % (function.__name__, seed), ["test error: %r" % e]


def init_worker(builds):
    BUILDS[:] = builds


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", action="append", default=[])
    parser.add_argument("--cases", type=int, default=300)
    parser.add_argument("--chains", type=int, default=100)
    parser.add_argument("--seed", type=int, default=36)
    parser.add_argument("--jobs", type=int, default=min(8, os.cpu_count() or 1))
    options = parser.parse_args()
    if options.build:
        builds = [parse_build(b) for b in options.build]
    else:
        builds = [(label, os.path.join(ROOT, path), runner) for label, path, runner in USUAL
                  if os.path.exists(os.path.join(ROOT, path))]
    if len(builds) < 2:
        print("cross_build: fewer than two builds: %s" % builds)
        return 1
    print("builds: %s" % ", ".join("%s (%s)" % (b[0], b[1]) for b in builds))
    base = options.seed * 1000003
    jobs = [(pool_case, base + s) for s in range(options.cases)]
    jobs += [(chain_case, base + s) for s in range(options.chains)]
    passed = failed = 0
    with concurrent.futures.ProcessPoolExecutor(options.jobs, initializer=init_worker,
                                                initargs=(builds,)) as pool:
        for label, problems in pool.map(call, jobs, chunksize=2):
            if problems:
                failed += 1
                print("FAIL %s" % label)
                for p in problems[:4]:
                    print("    " + p)
            else:
                passed += 1
    print("%d passed, %d failed" % (passed, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
