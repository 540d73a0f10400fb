#!/usr/bin/env python3
"""Runs two builds of BimixD on the same inputs and checks that they agree to
the byte: the totals file, the console text, the exit code and the stop
report (whose location names a place in each program and is left out).

    python3 tests/tools/compare_backends.py BIN_A BIN_B [--runner-b CMD] [--cases N]

The inputs: the end-to-end fixtures (tests/fixtures/e2e), and N seeded random
pairs of sample files of 1 to 50 variables, with values of every magnitude
the six-byte reals hold, numbers written in every form the syntax takes, and
sizes that make the runs stop (a size of 0 or 1, equal means, a total that
wraps, values beyond the six-byte range).  Each run happens in a fresh
folder, in a session of its own without a terminal, so the console is
standard error.  Exits 0 when every run agrees.
"""
import argparse
import os
import random
import re
import shlex
import shutil
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
FIXTURES = os.path.join(ROOT, "tests", "fixtures", "e2e")


def number_text(rng, value):
    """value written in one of the forms of the number syntax."""
    form = rng.randrange(6)
    if form == 0:
        return repr(value)
    if form == 1:
        return "%.12e" % value
    if form == 2:
        return "%.25g" % value
    if form == 3:
        return ("%.6E" % value).replace("E+", "E")
    if form == 4 and value != 0:
        return "%.20f" % value if abs(value) < 1e6 else "%.3e" % value
    return "%.15g" % value


def random_value(rng, kind):
    if kind == "mean":
        scale = 10.0 ** rng.choice([-30, -8, -2, 0, 0, 1, 2, 3, 6, 12, 30, 37])
        return rng.uniform(-1, 1) * scale
    if kind == "sd":
        scale = 10.0 ** rng.choice([-20, -3, 0, 0, 1, 2, 5, 18, 36])
        return abs(rng.gauss(0, 1)) * scale * (-1 if rng.random() < 0.03 else 1)
    return max(-1.0, min(1.0, rng.uniform(-1.2, 1.2)))  # a correlation, now and then beyond


def sample_file(rng, n, size, special):
    means = [random_value(rng, "mean") for _ in range(n)]
    sds = [random_value(rng, "sd") for _ in range(n)]
    if special == "equal" and n > 0:
        means[rng.randrange(n)] = 2.5
        sds = [0.0] * n
    if special == "huge" and n > 0:
        means[rng.randrange(n)] = 1.7e38
    corr = [[1.0 if i == j else random_value(rng, "r") for i in range(n)] for j in range(n)]
    lines = [" ".join(number_text(rng, v) for v in means), " ".join(number_text(rng, v) for v in sds)]
    lines += [" ".join(number_text(rng, v) for v in row) for row in corr]
    lines.append(str(size) if rng.random() < 0.8 else "%d.%d" % (size, rng.randrange(10)))
    if special == "token" and n > 0:
        lines[0] = rng.choice(["1E400", "1E-400", "0." + "3" * 60, "-.5e-4931", "1e$10"]) + " " + lines[0]
    return "\r\n".join(lines) + "\r\n"


def run(binary, runner, n, folder, names):
    command = (shlex.split(runner) if runner else []) + [binary, str(n)] + names
    done = subprocess.run(command, cwd=folder, stdin=subprocess.DEVNULL, capture_output=True,
                          start_new_session=True, timeout=120)
    out = os.path.join(folder, "total.txt")
    total = open(out, "rb").read() if os.path.exists(out) else None
    stdout = re.sub(rb"at [0-9A-F]{4}:[0-9A-F]{4}\.", b"at ....:....", done.stdout)
    return done.returncode, stdout, done.stderr, total


def compare(args, n, first, second, label):
    results = []
    for binary, runner in ((args.a, args.runner_a), (args.b, args.runner_b)):
        folder = tempfile.mkdtemp(prefix="bimix-compare-")
        try:
            for name, content in (("first.txt", first), ("second.txt", second)):
                with open(os.path.join(folder, name), "wb") as f:
                    f.write(content)
            results.append(run(binary, runner, n, folder, ["first.txt", "second.txt", "total.txt"]))
        finally:
            shutil.rmtree(folder)
    if results[0] != results[1]:
        print("compare: %s (n = %d) differs:" % (label, n))
        for what, a, b in zip(("exit code", "stdout", "console", "totals"), results[0], results[1]):
            if a != b:
                print("  %s: %r\n  versus %r" % (what, a if not isinstance(a, bytes) else a[:300],
                                                 b if not isinstance(b, bytes) else b[:300]))
        return False, results[0][0]
    return True, results[0][0]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("a")
    parser.add_argument("b")
    parser.add_argument("--runner-a", default="")
    parser.add_argument("--runner-b", default="")
    parser.add_argument("--cases", type=int, default=200)
    parser.add_argument("--seed", type=int, default=20261224)
    args = parser.parse_args()
    args.a, args.b = os.path.abspath(args.a), os.path.abspath(args.b)

    agreed = failed = 0
    outcomes = {}

    def tally(result):
        nonlocal agreed, failed
        ok, code = result
        outcomes[code] = outcomes.get(code, 0) + 1
        if ok:
            agreed += 1
        else:
            failed += 1

    # The fixtures: each pair with its own n (the number of values on the
    # first line of its totals), and with the inputs in both orders.
    for name in sorted(os.listdir(FIXTURES)):
        if not name.endswith("_first.txt"):
            continue
        stem = name[: -len("_first.txt")]
        first = open(os.path.join(FIXTURES, name), "rb").read()
        second = open(os.path.join(FIXTURES, stem + "_second.txt"), "rb").read()
        total = open(os.path.join(FIXTURES, stem + "_total.txt"), "rb").read()
        n = len(total.split(b"\r\n")[0].split())
        tally(compare(args, n, first, second, "fixture " + stem))
        tally(compare(args, n, second, first, "fixture " + stem + " swapped"))
        tally(compare(args, n, total, first, "fixture " + stem + " total again"))

    rng = random.Random(args.seed)
    for case in range(args.cases):
        n = rng.choice([1, 1, 2, 3, 4, 7, 12, 25, 50])
        special = rng.choice(["", "", "", "", "", "equal", "huge", "token"])
        sizes = rng.choice([(rng.randrange(2, 500), rng.randrange(2, 500)), (0, 5), (1, 1), (1, 7),
                            (40000, 30000), (65535, 2), (rng.randrange(2, 65535), rng.randrange(2, 100))])
        first = sample_file(rng, n, sizes[0], special).encode()
        second = sample_file(rng, n, sizes[1], "").encode()
        tally(compare(args, n, first, second, "random case %d" % case))

    print("compare: %d runs agree, %d differ; exit codes seen: %s" %
          (agreed, failed, ", ".join("%d x%d" % (c, k) for c, k in sorted(outcomes.items()))))
    return 0 if failed == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
