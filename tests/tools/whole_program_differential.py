#!/usr/bin/env python3
"""Whole-program comparison of two builds of BimixD on the same runs.

Each run writes its input files (and sometimes an existing output file) into
a fresh folder, runs both programs there the same way, with no controlling
terminal and standard input from /dev/null (each through its runner, for
example an emulator, when one is given), and compares
  - the exit code,
  - standard output, with the location of a run-time stop report masked (the
    two builds' code differs, so the same operation has another address),
  - standard error, where the console text goes without a terminal, with the
    program's own path masked (the overwrite question names it),
  - every file left in the folder, name and bytes.
The runs, each set given by its option:
  --runs N          seeded random runs that mix the common layout with
                    everything the general routines handle: exponents, long
                    digit strings, malformed tokens, short files, empty lines,
                    Ctrl-Z, sizes of 0 and 1 and totals beyond 65535, zero spread
                    with equal means, values near the largest and the smallest
                    Real6 and beyond them, existing and refused outputs, an
                    output that is one of the inputs;
  --magnitude-runs N  seeded random pairs of 1 to 50 variables with values of
                    every magnitude the six-byte reals hold, written in the
                    number forms of Python's float formats, and sizes that
                    make the runs stop;
  --fixtures        the end-to-end fixtures (tests/fixtures/e2e), each pair in
                    both orders and with its totals as the first input.

usage: whole_program_differential.py A B [--runner-a CMD] [--runner-b CMD]
           [--runs N] [--magnitude-runs N] [--fixtures] [--seed S] [--jobs J]
Prints the number of runs, the outcome counts and every difference; exits 1
when there is any difference.
"""

import argparse
import collections
import concurrent.futures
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
STOP_LOCATION = re.compile(rb"(Runtime error \d{3} at )[0-9A-F]{4}:[0-9A-F]{4}\.")


def random_digits(rng, count):
    return "".join(rng.choice("0123456789") for _ in range(count))


def common_number(rng, magnitude_digits, decimals):
    sign = rng.choice(["", "", "", "-", "+"]) if rng.random() < 0.5 else ""
    whole = random_digits(rng, magnitude_digits).lstrip("0") or "0"
    if decimals == 0:
        return sign + whole + rng.choice(["", "."])
    return sign + whole + "." + random_digits(rng, decimals)


def special_number(rng):
    """A token that only the general routines handle, or a hard value."""
    kind = rng.randrange(16)
    if kind == 0:
        return common_number(rng, rng.randint(0, 12), rng.randint(0, 12)) + rng.choice("eE") + \
            rng.choice(["", "+", "-"]) + str(rng.randint(0, 45))
    if kind == 1:
        return common_number(rng, rng.randint(1, 3), rng.randint(0, 5)) + "E" + \
            rng.choice(["", "-"]) + "$" + rng.choice(["10", "A", "1f", "0"])
    if kind == 2:  # more than 19 digits
        return common_number(rng, rng.randint(5, 30), rng.randint(10, 40))
    if kind == 3:  # near the largest Real6 and beyond it
        return rng.choice(["1.7014118346e38", "1.70141183460469e38", "1.7014118346046923e38",
                           "-1.7e38", "1.8e38", "2e38", "1E400", "170141183460469231731687303715884105727"])
    if kind == 4:  # near the smallest Real6 and below it
        return rng.choice(["2.938735877056e-39", "2.9387358770557e-39", "2.93873587705571876e-39",
                           "1.4693679385278594e-39", "1e-39", "1e-45", "-3e-39", "1E-400"])
    if kind == 5:  # malformed
        return rng.choice(["1,5", "1E", "1E+", "--1", "12abc", "1.2.3", "E5", "+", "1E4999", "$"])
    if kind == 6:
        return rng.choice([".", "+.", "-.", "5.", ".5", "-0", "-0.0", "0", "00000000000000000001"])
    if kind == 7:  # digit strings of exactly 19 and 20 digits
        n = rng.choice([19, 20])
        split = rng.randint(0, n)
        d = random_digits(rng, n)
        return rng.choice(["", "-"]) + d[:split] + "." + d[split:]
    if kind == 8:  # tiny values written by the format: zero, below 5e-11
        return rng.choice(["0.0000000000", "-0.0000000000", "0.0000000001", "4e-11", "-4e-11",
                           "5e-11", "6e-11", "-9.99999999e-11", "1e-10", "0.00048828125"])
    if kind == 9:  # values whose ten decimals round up across digits
        return rng.choice(["9.99999999995", "99.99999999995", "0.99999999995", "-9.999999999951",
                           "999999.99999999995", "0.09999999999995", "1e7", "9.9999999e7"])
    if kind == 10:  # large magnitudes: 10^8 .. 10^38
        return common_number(rng, rng.randint(8, 20), rng.randint(0, 4)) + \
            ("E" + str(rng.randint(0, 18)) if rng.random() < 0.5 else "")
    if kind == 11:  # an exact binary fraction (ties of the format)
        return repr(rng.choice([1, -1]) * rng.randint(1, 4095) / 2 ** rng.randint(1, 30))
    if kind == 12:
        return repr(rng.uniform(-1e6, 1e6))
    if kind == 13:
        return "%.*e" % (rng.randint(0, 17), rng.uniform(-1, 1) * 10 ** rng.randint(-40, 40))
    if kind == 14:  # 64 bytes and longer: the token splits
        return "0." + random_digits(rng, rng.choice([62, 63, 68]))
    return common_number(rng, rng.randint(0, 19), rng.randint(0, 19))


def random_value(rng, typical, special_rate):
    if rng.random() < special_rate:
        return special_number(rng)
    if typical == "mean":
        return common_number(rng, rng.randint(0, 4), 10)
    if typical == "sd":
        return common_number(rng, rng.randint(0, 3), 10).lstrip("+-") if rng.random() < 0.95 else "-1.5"
    return ("-" if rng.random() < 0.5 else "") + "0." + random_digits(rng, 10)


def random_size(rng):
    kind = rng.randrange(40)
    if kind == 0:
        return rng.choice(["0", "1", "0.5", "1.9"])
    if kind <= 2:
        return rng.choice(["65535", "65534", "32768", "40000", "-1", "-1.5", "65536", "70000", "1e5"])
    if kind == 2:
        return rng.choice(["150.9", "2", "3", "1E2"])
    return str(rng.randint(2, 2000))


def sample_elements(rng, n, plan):
    rate = rng.choice([0, 0, 0, 0, 0.002, 0.01, 0.05])
    means = [random_value(rng, "mean", rate) for _ in range(n)]
    sds = [random_value(rng, "sd", rate) for _ in range(n)]
    corr = [[("1.0000000000" if i == j and rng.random() < 0.9 else random_value(rng, "corr", rate))
             for i in range(n)] for j in range(n)]
    for k in plan.get("flat", []):  # no spread, the common mean of the plan
        means[k] = plan["flat_mean"][k]
        sds[k] = rng.choice(["0", "0.0000000000", "0."])
    size = plan.get("size") or random_size(rng)
    return means, sds, corr, size


def layout(rng, means, sds, corr, size):
    """The elements as text, mostly as the program writes them."""
    style = rng.randrange(10)
    lines = [means, sds] + corr + [[size]]
    if style <= 5:
        text = "".join("".join(" " + v.rjust(13) for v in line) + "\r\n" for line in lines)
    elif style == 6:
        text = "\n".join(" ".join(line) for line in lines)
    elif style == 7:
        text = "\r".join("\t".join(line) for line in lines) + rng.choice(["", "\r", " "])
    elif style == 8:
        flat = [v for line in lines for v in line]
        text = "".join(v + rng.choice([" ", "  ", "\t", "\r\n", "\n", " \r\n", "\x01"]) for v in flat)
    else:
        text = "".join(" ".join(line) + " \r\n" + ("\r\n" if rng.random() < 0.2 else "") for line in lines)
    damage = rng.random()
    if damage < 0.03:  # drop the end
        text = text[: rng.randint(0, len(text))]
    elif damage < 0.05:  # an empty line somewhere
        at = text.find("\r\n", rng.randint(0, max(0, len(text) - 1)))
        if at >= 0:
            text = text[:at] + "\r\n\r\n" + text[at + 2:]
    elif damage < 0.06:
        text = text[: rng.randint(0, len(text))] + "\x1a" + text
    elif damage < 0.07:
        text = "\r\n" * rng.randint(1, 2) + text
    elif damage < 0.08:
        text += "trailing garbage " * rng.randint(1, 50)
    return text.encode("latin-1")


def make_run(seed):
    rng = random.Random(seed)
    n = rng.choice([0, 1, 1, 2, 2, 3, 3, 4, 5, 6, 8, 10, 13, rng.randint(1, 50), 50])
    plan1, plan2 = {}, {}
    if n and rng.random() < 0.08:  # a variable without spread and equal means
        k = rng.randrange(n)
        mean = rng.choice(["0", "3", "-2.5", random_value(rng, "mean", 0)])
        for plan in (plan1, plan2):
            plan["flat"] = [k]
            plan["flat_mean"] = {k: mean}
    if rng.random() < 0.05:  # sizes of 1 in both
        plan1["size"] = plan2["size"] = "1"
    files = {"a.txt": layout(rng, *sample_elements(rng, n, plan1))}
    if rng.random() < 0.05:
        files["b.txt"] = files["a.txt"]
    else:
        files["b.txt"] = layout(rng, *sample_elements(rng, n, plan2))
    out = "out.txt"
    args = [str(n) if rng.random() < 0.97 else rng.choice(["x", "51", "-1", "$10", "1E1"]), "a.txt", "b.txt"]
    kind = rng.randrange(10)
    if kind <= 5:
        args.append(out)
    elif kind <= 7:
        files[out] = b"old content\r\n"
        args += [out, rng.choice(["y", "Y", "j", "n"])]
    elif kind == 8:
        args += ["a.txt", "y"]
    else:
        args += ["missing-folder/out.txt"]
    return files, args


def magnitude_number_text(rng, value):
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


def magnitude_value(rng, kind):
    if kind == "mean":
        scale = 10.0 ** rng.choice([-30, -8, -2, 0, 0, 1, 2, 3, 6, 12, 30, 37])
        return rng.uniform(-1, 1) * scale
    if kind == "sd":
        scale = 10.0 ** rng.choice([-20, -3, 0, 0, 1, 2, 5, 18, 36])
        return abs(rng.gauss(0, 1)) * scale * (-1 if rng.random() < 0.03 else 1)
    return max(-1.0, min(1.0, rng.uniform(-1.2, 1.2)))  # a correlation, now and then beyond


def magnitude_sample_file(rng, n, size, special):
    means = [magnitude_value(rng, "mean") for _ in range(n)]
    sds = [magnitude_value(rng, "sd") for _ in range(n)]
    if special == "equal" and n > 0:
        means[rng.randrange(n)] = 2.5
        sds = [0.0] * n
    if special == "huge" and n > 0:
        means[rng.randrange(n)] = 1.7e38
    corr = [[1.0 if i == j else magnitude_value(rng, "r") for i in range(n)] for j in range(n)]
    lines = [" ".join(magnitude_number_text(rng, v) for v in means),
             " ".join(magnitude_number_text(rng, v) for v in sds)]
    lines += [" ".join(magnitude_number_text(rng, v) for v in row) for row in corr]
    lines.append(str(size) if rng.random() < 0.8 else "%d.%d" % (size, rng.randrange(10)))
    if special == "token" and n > 0:
        lines[0] = rng.choice(["1E400", "1E-400", "0." + "3" * 60, "-.5e-4931", "1e$10"]) + " " + lines[0]
    return ("\r\n".join(lines) + "\r\n").encode()


def pair_run(label, n, first, second):
    return label, {"first.txt": first, "second.txt": second}, [str(n), "first.txt", "second.txt", "total.txt"]


def magnitude_runs(count, seed):
    """The pairs of every magnitude, drawn in sequence from one generator."""
    rng = random.Random(seed)
    runs = []
    for case in range(count):
        n = rng.choice([1, 1, 2, 3, 4, 7, 12, 25, 50])
        special = rng.choice(["", "", "", "", "", "equal", "huge", "token"])
        sizes = rng.choice([(rng.randrange(2, 500), rng.randrange(2, 500)), (0, 5), (1, 1), (1, 7),
                            (40000, 30000), (65535, 2), (rng.randrange(2, 65535), rng.randrange(2, 100))])
        first = magnitude_sample_file(rng, n, sizes[0], special)
        second = magnitude_sample_file(rng, n, sizes[1], "")
        runs.append(pair_run("magnitude run %d" % case, n, first, second))
    return runs


def fixture_runs():
    """Each fixture pair with its own n (the number of values on the first line
    of its totals): in both orders, and with the totals pooled again."""
    runs = []
    for name in sorted(os.listdir(FIXTURES)):
        if not name.endswith("_first.txt"):
            continue
        stem = name[: -len("_first.txt")]
        with open(os.path.join(FIXTURES, name), "rb") as f:
            first = f.read()
        with open(os.path.join(FIXTURES, stem + "_second.txt"), "rb") as f:
            second = f.read()
        with open(os.path.join(FIXTURES, stem + "_total.txt"), "rb") as f:
            total = f.read()
        n = len(total.split(b"\r\n")[0].split())
        runs.append(pair_run("fixture " + stem, n, first, second))
        runs.append(pair_run("fixture " + stem + " swapped", n, second, first))
        runs.append(pair_run("fixture " + stem + " total again", n, total, first))
    return runs


def random_runs(count, seed):
    """The mixed runs, each from its own seed."""
    return [("seed %d" % s,) + make_run(s) for s in range(seed, seed + count)]


def run_one(program, runner, files, args, work):
    folder = tempfile.mkdtemp(dir=work)
    try:
        for name, data in files.items():
            with open(os.path.join(folder, name), "wb") as f:
                f.write(data)
        proc = subprocess.run(runner + [program] + args, cwd=folder, stdin=subprocess.DEVNULL,
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, start_new_session=True,
                              timeout=120 if runner else 60)
        left = {}
        for name in sorted(os.listdir(folder)):
            with open(os.path.join(folder, name), "rb") as f:
                left[name] = f.read()
        stdout = STOP_LOCATION.sub(rb"\1XXXX:XXXX.", proc.stdout)
        # The overwrite question names the program by its own path.
        stderr = proc.stderr.replace(program.encode(), b"<program>")
        return proc.returncode, stdout, stderr, left
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("a")
    parser.add_argument("b")
    parser.add_argument("--runner-a", default="", help="a command that starts program A (e.g. an emulator)")
    parser.add_argument("--runner-b", default="", help="the same for program B")
    parser.add_argument("--runs", type=int, default=5000)
    parser.add_argument("--magnitude-runs", type=int, default=0)
    parser.add_argument("--fixtures", action="store_true")
    parser.add_argument("--seed", type=int, default=20261224)
    parser.add_argument("--jobs", type=int, default=max(1, min(8, os.cpu_count() or 1)))
    options = parser.parse_args()
    programs = ((os.path.abspath(options.a), shlex.split(options.runner_a)),
                (os.path.abspath(options.b), shlex.split(options.runner_b)))
    runs = (fixture_runs() if options.fixtures else []) + magnitude_runs(options.magnitude_runs, options.seed) + \
        random_runs(options.runs, options.seed)
    work = tempfile.mkdtemp(prefix="bimix-differential-")
    outcomes = collections.Counter()
    differences = 0

    def compare(run):
        label, files, args = run
        return label, args, [run_one(program, runner, files, args, work) for program, runner in programs]

    try:
        with concurrent.futures.ThreadPoolExecutor(options.jobs) as pool:
            for label, args, (a, b) in pool.map(compare, runs):
                outcomes[a[0]] += 1
                if a != b:
                    differences += 1
                    print("difference at %s, arguments %s" % (label, args))
                    for what, x, y in (("exit code", a[0], b[0]), ("stdout", a[1], b[1]),
                                       ("stderr", a[2], b[2]), ("files", a[3], b[3])):
                        if x != y:
                            print("  %s: %r\n  versus %r" % (what, x, y))
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print("whole-program comparison: %d runs, %d differences; exit codes %s" %
          (len(runs), differences, dict(sorted(outcomes.items()))))
    return 1 if differences else 0


if __name__ == "__main__":
    sys.exit(main())
