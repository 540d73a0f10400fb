#!/usr/bin/env python3
"""Whole-program comparison of two builds of BimixD on seeded random runs.

Each run writes two random sample statistics files (and sometimes an existing
output file) into a fresh folder, runs both programs there the same way, with
no controlling terminal and standard input from /dev/null, and compares
  - the exit code,
  - standard output, with the location of a run-time stop report masked (the
    two builds' code differs, so the same operation has another address),
  - standard error, where the console text goes without a terminal,
  - every file left in the folder, name and bytes.
The runs mix the common layout with everything the general routines handle:
exponents, long digit strings, malformed tokens, short files, empty lines,
Ctrl-Z, sizes of 0 and 1 and wrapped totals, zero spread with equal means,
values near the largest and the smallest Real6 and beyond them, existing and
refused outputs, an output that is one of the inputs.

usage: whole_program_differential.py FAST PLAIN [--runs N] [--seed S] [--jobs J]
Prints the number of runs, the outcome counts and every difference; exits 1
when there is any difference.
"""

import argparse
import collections
import concurrent.futures
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile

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


def run_one(program, files, args, work):
    folder = tempfile.mkdtemp(dir=work)
    try:
        for name, data in files.items():
            with open(os.path.join(folder, name), "wb") as f:
                f.write(data)
        proc = subprocess.run([program] + args, cwd=folder, stdin=subprocess.DEVNULL,
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, start_new_session=True,
                              timeout=60)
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


def compare(fast, plain, seed, work):
    files, args = make_run(seed)
    a = run_one(fast, files, args, work)
    b = run_one(plain, files, args, work)
    return seed, args, a, b


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("fast")
    parser.add_argument("plain")
    parser.add_argument("--runs", type=int, default=5000)
    parser.add_argument("--seed", type=int, default=20261224)
    parser.add_argument("--jobs", type=int, default=max(1, min(8, os.cpu_count() or 1)))
    options = parser.parse_args()
    options.fast, options.plain = os.path.abspath(options.fast), os.path.abspath(options.plain)
    work = tempfile.mkdtemp(prefix="bimix-differential-")
    outcomes = collections.Counter()
    differences = 0
    try:
        with concurrent.futures.ThreadPoolExecutor(options.jobs) as pool:
            seeds = range(options.seed, options.seed + options.runs)
            for seed, args, a, b in pool.map(lambda s: compare(options.fast, options.plain, s, work), seeds):
                outcomes[a[0]] += 1
                if a != b:
                    differences += 1
                    print("difference at seed %d, arguments %s" % (seed, args))
                    for label, x, y in (("exit code", a[0], b[0]), ("stdout", a[1], b[1]),
                                        ("stderr", a[2], b[2]), ("files", a[3], b[3])):
                        if x != y:
                            print("  %s: %r\n  versus %r" % (label, x, y))
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print("whole-program comparison: %d runs, %d differences; exit codes %s" %
          (options.runs, differences, dict(sorted(outcomes.items()))))
    return 1 if differences else 0


if __name__ == "__main__":
    sys.exit(main())
