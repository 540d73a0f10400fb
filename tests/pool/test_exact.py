#!/usr/bin/env python3
"""bimix-pool against the exact model (exact_model.py), byte for byte.

    python3 tests/pool/test_exact.py --bin PATH [--cases N] [--seed S]
                                     [--runner CMD] [--jobs J]

  - random pools (pool_generator.py): N of them (default 2000), of which a few
    dozen at full size (k up to 200, n up to 50); every written byte equal to
    the model's, or the same refusal (exit 1, nothing written) where the model
    refuses;
  - order independence: the same bytes for shuffled file orders;
  - a sweep of --decimals 1..26;
  - standard input as a file ("-" or the empty name), and -o FILE;
  - the refusals: no spread with n >= 2, a total size of 1, a size that is a
    fraction, negative or zero, a bad number, a file that ends too early, n
    that cannot be inferred (exit 1, nothing written, a message naming the
    file); the usage errors (exit 2);
  - --check on consistent statistics (exit 0, the same bytes) and on
    impossible ones (exit 1).
Prints "N passed, M failed" and exits 1 on any failure.
"""

import argparse
import concurrent.futures
import os
import random
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import exact_model  # noqa: E402
import pool_generator  # noqa: E402
from pool_runs import file_names, run_in_folder, runner_words  # noqa: E402

SIZE_WARNING_FROM = 65536


class Context:
    program = None
    runner = []


def start(args):
    return Context.runner + [Context.program] + args


class Expected(tuple):
    """The model's outcome (kind, bytes, total size), with the number of
    warnings a success gives (numbers split after 64 bytes, numbers after a
    file's size, a total beyond 65535)."""
    warnings = 0


def expect_model(files, n, decimals):
    """("ok", bytes, total size), ("ok or refusal", ...) or ("input", None, None)."""
    try:
        given = n
        if n is None:
            inferred = exact_model.infer_variables(files[0])
            if inferred is None:
                raise exact_model.PoolError("input", "cannot infer n")
            n = inferred
        samples = [exact_model.read_sample(data, n) for data in files]
        pooled = exact_model.pool(samples)
        # Sizes must be read up to 2^63 - 1 at least; beyond that a refusal
        # is as good as the totals.
        kind = "ok" if all(s.size < 2 ** 63 for s in samples) else "ok or refusal"
        expected = Expected((kind, exact_model.totals_bytes(pooled, decimals), pooled.size))
        expected.warnings = sum(len(exact_model.warnings(data, given if f == 0 else n)) for f, data in enumerate(files))
        expected.warnings += pooled.size >= SIZE_WARNING_FROM
        return expected
    except exact_model.PoolError as e:
        return e.kind, None, None


def judge_refusal(outcome, code, inputs, output_name=None):
    """A refusal: the exit code, nothing written, a message of the program's."""
    problems = []
    if outcome.code != code:
        problems.append("exit %d, expected %d" % (outcome.code, code))
    if outcome.stdout:
        problems.append("wrote %d bytes on standard output" % len(outcome.stdout))
    if not outcome.stderr.startswith(b"bimix-pool: "):
        problems.append("no message beginning 'bimix-pool: ' on standard error")
    if set(outcome.files) != set(inputs) or any(outcome.files[k] != inputs[k] for k in inputs):
        problems.append("the folder changed: %s" % sorted(outcome.files))
    return problems


def judge_success(outcome, expected, total, inputs, output_name=None, warnings=None):
    """warnings: the number of warning lines expected (None: only that of a
    total beyond 65535)."""
    problems = []
    if outcome.code != 0:
        problems.append("exit %d, expected 0" % outcome.code)
    written = outcome.files.get(output_name) if output_name else outcome.stdout
    if written != expected:
        problems.append(first_difference(written, expected))
    if output_name and outcome.stdout:
        problems.append("standard output not empty with -o")
    if warnings is None:
        warnings = int(total >= SIZE_WARNING_FROM)
    lines = outcome.stderr.splitlines()
    if len(lines) != warnings or not all(line.startswith(b"bimix-pool: ") and b"warning: " in line for line in lines):
        problems.append("%d warnings expected, standard error %r" % (warnings, outcome.stderr[:300]))
    return problems


def first_difference(got, expected):
    if got is None:
        return "nothing written"
    at = next((i for i, (a, b) in enumerate(zip(got, expected)) if a != b), min(len(got), len(expected)))
    line = expected[:at].count(b"\n") + 1
    return "bytes differ at %d (line %d): got %r, expected %r" % (
        at, line, got[max(0, at - 40):at + 40], expected[max(0, at - 40):at + 40])


def run_pool(pool, order=None, stdin_at=None, output=False, decimals=None, check=False, model=None):
    """Runs one generated pool; returns a list of problems (empty: passed).
    model: the model's outcome when already known (the order of the files
    does not change it when n is given)."""
    decimals = pool.decimals if decimals is None else decimals
    order = order or list(range(len(pool.files)))
    names = file_names(len(pool.files))
    inputs = {names[f]: pool.files[f] for f in range(len(pool.files)) if f != stdin_at}
    args = [(("-" if pool.seed % 2 else "") if f == stdin_at else names[f]) for f in order]
    options = pool.args([])
    if decimals != 10 or pool.seed % 5 == 0:
        options += ["-d%d" % decimals] if pool.seed % 2 else ["--decimals=%d" % decimals]
    if check:
        options.append("--check")
    output_name = None
    if output:
        output_name = "totals.txt"
        options += ["-o", output_name] if pool.seed % 2 else ["--output=" + output_name]
    ordered = [pool.files[f] for f in order]
    model = model or expect_model(ordered, pool.variables if pool.give_n else None, decimals)
    kind, expected, total = model
    outcome = run_in_folder(start(options + ["--"] + args if pool.seed % 11 == 0 else options + args),
                            inputs, stdin=pool.files[stdin_at] if stdin_at is not None else None)
    if kind == "ok or refusal" and outcome.code == 1:
        return judge_refusal(outcome, 1, inputs)
    if kind != "input":
        return judge_success(outcome, expected, total, inputs, output_name, getattr(model, "warnings", None))
    return judge_refusal(outcome, 1, inputs)


def round_trip(totals, n, decimals):
    """The written totals are an input again (n = 0 included: its lines
    without values hold a blank)."""
    model = expect_model([totals], None, decimals)
    kind, expected, total = model
    inputs = {"t.txt": totals}
    outcome = run_in_folder(start(["-d", str(decimals), "t.txt"]), inputs)
    if kind == "input":  # a standard deviation written as 0 leaves no spread
        return judge_refusal(outcome, 1, inputs)
    return judge_success(outcome, expected, total, inputs, None, model.warnings)


def random_case(seed, full_size):
    pool = pool_generator.make_pool(seed, full_size)
    rng = random.Random(seed * 7919 + 1)
    problems = []
    stdin_at = rng.randrange(len(pool.files)) if rng.random() < 0.1 else None
    output = rng.random() < 0.15
    if pool.give_n and pool.n and not pool.check_clean and rng.random() < 0.03:  # a file for a larger n: elements in order
        pool.variables = rng.randrange(pool.n)
    model = expect_model(pool.files, pool.variables if pool.give_n else None, pool.decimals)
    problems += run_pool(pool, stdin_at=stdin_at, output=output, model=model)
    if len(pool.files) >= 2 and (seed % 8 == 0 or full_size):
        order = list(range(len(pool.files)))
        rng.shuffle(order)
        # the bytes of the first order: n given, the model's totals are the same
        problems += ["shuffled %s: %s" % (order[:12], p) for p in
                     run_pool(pool, order=order, model=model if pool.give_n else None)]
    if model[0] == "ok" and seed % 10 == 0:
        problems += ["written totals read again: " + p for p in round_trip(model[1], pool.n, pool.decimals)]
    if pool.check_clean and seed % 3 == 0:
        problems += ["--check: " + p for p in run_pool(pool, check=True)]
    return "pool seed %d (k %d, n %d%s)" % (seed, len(pool.files), pool.n, ", full size" if full_size else ""), problems


def sweep_case(seed):
    pool = pool_generator.make_pool(seed)
    problems = []
    for d in range(1, 27):
        problems += ["--decimals %d: %s" % (d, p) for p in run_pool(pool, decimals=d)]
    return "decimals sweep, pool seed %d (n %d)" % (seed, pool.n), problems


# ---------------------------------------------------------------- refusals

def sample_text(means, sds, corr_lines, size):
    lines = [means, sds] + corr_lines + [[size]]
    return "".join(" " + " ".join(line) + "\r\n" for line in lines).encode()


GOOD2 = sample_text(["1.5", "-2"], ["0.5", "2"], [["1", "0.25"], ["0.25", "1"]], "10")
GOOD1 = sample_text(["3"], ["1"], [["1"]], "4")

# (label, files, arguments before the names or None for the default, exit code)
REFUSALS = [
    ("no spread in variable 2 (equal means, SD 0)",
     [sample_text(["1", "7"], ["1", "0"], [["1", "0"], ["0", "1"]], "5"),
      sample_text(["2", "7.0"], ["1", "0"], [["1", "0"], ["0", "1"]], "3")], ["-n", "2"], 1),
    ("no spread: sizes of 1 with equal means",
     [sample_text(["0", "1"], ["9", "1"], [["1", "0"], ["0", "1"]], "1"),
      sample_text(["0", "2"], ["5", "1"], [["1", "0"], ["0", "1"]], "1")], None, 1),
    ("a total size of 1", [sample_text(["3", "4"], ["1", "1"], [["1", "0"], ["0", "1"]], "1")], None, 1),
    ("a total size of 1, n = 1", [sample_text(["3"], ["0"], [["1"]], "1")], None, 1),
    ("a fraction as size", [GOOD2, sample_text(["1", "2"], ["1", "1"], [["1", "0"], ["0", "1"]], "2.5")],
     None, 1),
    ("a negative size", [GOOD2, sample_text(["1", "2"], ["1", "1"], [["1", "0"], ["0", "1"]], "-3")],
     None, 1),
    ("a size of zero", [sample_text(["1", "2"], ["1", "1"], [["1", "0"], ["0", "1"]], "0"), GOOD2],
     None, 1),
    ("a size of 0.0E5", [GOOD2, sample_text(["1", "2"], ["1", "1"], [["1", "0"], ["0", "1"]], "0.0E5")],
     ["-n", "2"], 1),
    ("a size of 150.9", [GOOD2, sample_text(["1", "2"], ["1", "1"], [["1", "0"], ["0", "1"]], "150.9")],
     ["-n", "2"], 1),
    ("a bad number 1,5", [GOOD2, sample_text(["1,5", "2"], ["1", "1"], [["1", "0"], ["0", "1"]], "2")],
     ["-n", "2"], 1),
    ("a bad number 1E", [GOOD2, sample_text(["1", "2"], ["1E", "1"], [["1", "0"], ["0", "1"]], "2")],
     ["-n", "2"], 1),
    ("a bad number --1", [GOOD2, sample_text(["1", "2"], ["1", "1"], [["1", "--1"], ["0", "1"]], "2")],
     ["-n", "2"], 1),
    ("an exponent beyond 4998", [GOOD2, sample_text(["1", "2"], ["1", "1E4999"], [["1", "0"], ["0", "1"]],
                                                    "2")], ["-n", "2"], 1),
    ("a bad size 12abc", [GOOD2, sample_text(["1", "2"], ["1", "1"], [["1", "0"], ["0", "1"]], "12abc")],
     ["-n", "2"], 1),
    ("a file one element short", [GOOD2, GOOD2[:GOOD2.rindex(b"10")]], ["-n", "2"], 1),
    ("a file short of its size, blanks at its end", [GOOD2, GOOD2[:GOOD2.rindex(b"10")] + b"  \r\n"],
     ["-n", "2"], 1),
    ("an empty line ends the data", [GOOD2, GOOD2.replace(b"\r\n", b"\r\n\r\n", 1)], ["-n", "2"], 1),
    ("Ctrl-Z ends the data", [GOOD2, GOOD2.replace(b"0.25", b"\x1a0.25", 1)], ["-n", "2"], 1),
    ("an empty file", [GOOD2, b""], ["-n", "2"], 1),
    ("an empty first file, n inferred", [b"", GOOD2], None, 1),
    ("a file for a smaller n", [GOOD2, GOOD1], None, 1),
    ("n cannot be inferred: 10 elements", [GOOD2 + b" 5", GOOD2], None, 1),
    ("n cannot be inferred: a bad number first", [b"1 2 x 4", GOOD2], None, 1),
    ("a missing file", [GOOD2], ["-n", "2", "missing.txt"], 1),
    ("unknown option", [GOOD2, GOOD2], ["--no-such-option"], 2),
    ("-n not a number", [GOOD2, GOOD2], ["-n", "x"], 2),
    ("-n negative", [GOOD2, GOOD2], ["-n", "-1"], 2),
    ("-n without a value", [GOOD2, GOOD2], ["-n"], 2),
    ("-d 0", [GOOD2, GOOD2], ["-d", "0"], 2),
    ("-d 27", [GOOD2, GOOD2], ["--decimals=27"], 2),
    ("-d not a number", [GOOD2, GOOD2], ["-d", "ten"], 2),
    ("no file", [], [], 2),
    ("standard input twice", [GOOD2], ["-", ""], 2),
    ("standard input twice as -", [GOOD2], ["-", "-"], 2),
]


def refusal_case(index):
    label, files, options, code = REFUSALS[index]
    names = file_names(len(files))
    inputs = dict(zip(names, files))
    args = (options or []) + names
    outcome = run_in_folder(start(args), inputs, stdin=GOOD2 if "standard input" in label else None)
    problems = judge_refusal(outcome, code, inputs)
    if code == 1 and "no spread" not in label and "total size" not in label:
        # the message names the file at fault (no spread and the total size
        # belong to the pool, not to one file)
        named = any(word.encode() in outcome.stderr for word in args if word.endswith(".txt"))
        if not named:
            problems.append("the message names no file: %r" % outcome.stderr)
    return "refusal: " + label, problems


def output_refusal_case(_):
    """A refusal with -o: an existing output stays as it was."""
    files = {"a.txt": REFUSALS[0][1][0], "b.txt": REFUSALS[0][1][1], "out.txt": b"old totals\r\n"}
    outcome = run_in_folder(start(["-o", "out.txt", "a.txt", "b.txt"]), files)
    problems = []
    if outcome.code != 1:
        problems.append("exit %d, expected 1" % outcome.code)
    if outcome.files != files:
        problems.append("the folder changed: %s" % sorted(outcome.files))
    return "refusal with -o leaves the existing output", problems


# A fault in a file is reported in the core's words: the file, the line and
# column (the byte offset from 1), the element's index and meaning, and the
# text read: (label, file, the texts the message holds).
FAULT_REPORTS = [
    ("a bad correlation", sample_text(["1", "2"], ["1", "1"], [["1", "--1"], ["0", "1"]], "2"),
     [b"'s002.txt': line 3, column 4 (byte 16): element 6 of 9, correlation of variables 1 and 2 "
      b"(matrix line 1, position 2): not a number: '--1'"]),
    ("a bad standard deviation", sample_text(["1", "2"], ["1", "1E"], [["1", "0"], ["0", "1"]], "2"),
     [b"'s002.txt': line 2, column 4 (byte 10): element 4 of 9, standard deviation of variable 2: "
      b"not a number: '1E'"]),
    ("a file short of its size", sample_text(["1", "2"], ["1", "1"], [["1", "0"], ["0", "1"]], "")[:-3],
     [b"'s002.txt'", b"element 9 of 9", b"sample size"]),
    ("a fraction as size", sample_text(["1", "2"], ["1", "1"], [["1", "0"], ["0", "1"]], "2.5"),
     [b"'s002.txt'", b"element 9 of 9", b"2.5"]),
]


def fault_report_case(index):
    label, text, pieces = FAULT_REPORTS[index]
    inputs = {"s001.txt": GOOD2, "s002.txt": text}
    outcome = run_in_folder(start(["-n", "2", "s001.txt", "s002.txt"]), inputs)
    problems = judge_refusal(outcome, 1, inputs)
    problems += ["the message lacks %r: %r" % (p, outcome.stderr) for p in pieces if p not in outcome.stderr]
    return "report of " + label, problems


def output_case(_):
    """-o: onto one of the inputs, "-" and the empty name for standard output,
    a missing folder (refused, nothing left); -h and --version."""
    problems = []
    f1 = GOOD2
    f2 = sample_text(["4", "1E$1"], ["2", "3"], [["1", "-0.5"], ["-0.5", "1"]], "7")
    expected = exact_model.expected_output([f1, f2])
    outcome = run_in_folder(start(["-o", "a.txt", "a.txt", "b.txt"]), {"a.txt": f1, "b.txt": f2})
    if outcome.code != 0 or outcome.files != {"a.txt": expected, "b.txt": f2}:
        problems.append("-o onto the first input: %r, files %s" % (outcome, sorted(outcome.files)))
    for name in ("-", ""):
        outcome = run_in_folder(start(["-o", name, "a.txt", "b.txt"]), {"a.txt": f1, "b.txt": f2})
        if outcome.code != 0 or outcome.stdout != expected or set(outcome.files) != {"a.txt", "b.txt"}:
            problems.append("-o %r: %r" % (name, outcome))
    outcome = run_in_folder(start(["-o", "missing/out.txt", "a.txt", "b.txt"]), {"a.txt": f1, "b.txt": f2})
    if outcome.code != 1 or outcome.stdout or set(outcome.files) != {"a.txt", "b.txt"} or \
            b"missing/out.txt" not in outcome.stderr:
        problems.append("-o into a missing folder: %r" % outcome)
    for option in ("-h", "--help", "--version"):
        outcome = run_in_folder(start([option]), {})
        if outcome.code != 0 or not outcome.stdout or outcome.stderr:
            problems.append("%s: %r" % (option, outcome))
        # a full device takes none of it: said, and exit 1
        with open("/dev/full", "wb") as full:
            done = subprocess.run(start([option]), stdin=subprocess.DEVNULL, stdout=full, stderr=subprocess.PIPE)
        if done.returncode != 1 or done.stderr != b"bimix-pool: standard output: cannot write: the storage is full (error 101)\n":
            problems.append("%s to /dev/full: exit %d, %r" % (option, done.returncode, done.stderr))
    return "output and information options", problems


def check_case(_):
    """--check finds each kind of impossible statistics, and passes a matrix
    whose two halves differ only within the rounding of their decimals."""
    problems = []
    for label, text in (("correlation 1.5", sample_text(["1", "2"], ["1", "1"], [["1", "1.5"], ["1.5", "1"]], "9")),
                        ("negative SD", sample_text(["1", "2"], ["-1", "1"], [["1", "0"], ["0", "1"]], "9")),
                        ("diagonal 0.5", sample_text(["1", "2"], ["1", "1"], [["0.5", "0"], ["0", "1"]], "9")),
                        ("asymmetric 0.5 / 0.3", sample_text(["1", "2"], ["1", "1"], [["1", "0.5"], ["0.3", "1"]], "9")),
                        ("not positive semidefinite",
                         sample_text(["1", "2", "3"], ["1", "1", "1"],
                                     [["1", "0.9", "0.9"], ["0.9", "1", "-0.9"], ["0.9", "-0.9", "1"]], "9")),
                        ("size 1 with a nonzero SD",
                         sample_text(["1", "2"], ["0", "1"], [["1", "0"], ["0", "1"]], "1"))):
        n = "3" if "semidefinite" in label else "2"
        outcome = run_in_folder(start(["--check", "-n", n, "b.txt"] + (["a.txt"] if n == "2" else [])),
                                {"a.txt": GOOD2, "b.txt": text})
        if outcome.code != 1:
            problems.append("%s: exit %d, expected 1" % (label, outcome.code))
        if b"b.txt" not in outcome.stderr:
            problems.append("%s: the report names no file: %r" % (label, outcome.stderr[:200]))
    within = sample_text(["1", "2"], ["1", "0"], [["1", "0.5"], ["0.5000000001", "1"]], "5")
    inputs = {"a.txt": GOOD2, "b.txt": within}
    outcome = run_in_folder(start(["--check", "a.txt", "b.txt"]), inputs)
    kind, expected, total = expect_model([GOOD2, within], None, 10)
    problems += ["within rounding: " + p for p in judge_success(outcome, expected, total, inputs)]
    return "--check", problems


# Pools at the edges of what is read, each compared with the model's bytes.
EDGE_POOLS = [
    ("values near the 80-bit range's ends", [b" 1E4931 2\r\n 1E-4998 1\r\n 1 0\r\n 0 1\r\n 5\r\n", GOOD2], ["-d", "3"]),
    ("standard deviations of 1E-4998", [b" 1 2\r\n 1E-4998 1E-4990\r\n 1 0.5\r\n 0.5 1\r\n 5\r\n",
                                         b" 1 2\r\n 1E-4998 1E-4990\r\n 1 0.5\r\n 0.5 1\r\n 7\r\n"], ["-d", "3"]),
    ("correlations of 1E4000", [b" 1 2\r\n 1 1\r\n 1 1E4000\r\n -1E4000 1\r\n 5\r\n", GOOD2], []),
    ("sizes of 2^63 - 1", [sample_text(["1", "2"], ["1", "1"], [["1", "0"], ["0", "1"]], "9223372036854775807"),
                           sample_text(["3", "2"], ["1", "1"], [["1", "0"], ["0", "1"]], "9223372036854775807")], []),
    ("a size of 1E$10", [sample_text(["1", "2"], ["1", "1"], [["1", "0"], ["0", "1"]], "1E$10"), GOOD2], []),
    ("a size with 62 zeros", [sample_text(["1", "2"], ["1", "1"], [["1", "0"], ["0", "1"]], "5." + "0" * 62), GOOD2],
     []),
    ("a 70-byte token read as two", [b"0." + b"1" * 68 + b" 2 1 1 1 0 0 1 5", GOOD2], ["-n", "2"]),
    ("negative zeros", [sample_text(["-0", "-.0"], ["1", "1"], [["1", "0"], ["0", "1"]], "2")] * 2, []),
    ("n = 1 without spread", [b" 5\r\n 0\r\n 1\r\n 3\r\n"] * 2, []),
    ("n = 0", [b" 1\r\n", b" 2\r\n"], []),
    ("n = 0 given", [b" 1\r\n", b"\r\n 2"], ["-n", "0"]),
    ("n = 0, two empty lines first: refused", [b"\r\n\r\n 1\r\n", b" 2\r\n"], ["-n", "0"]),
    ("a total of 65535: no warning", [sample_text(["1", "2"], ["1", "1"], [["1", "0"], ["0", "1"]], "65534"),
                                      sample_text(["3", "2"], ["1", "1"], [["1", "0"], ["0", "1"]], "1")], []),
    ("a total of 65536: the warning", [sample_text(["1", "2"], ["1", "1"], [["1", "0"], ["0", "1"]], "65535"),
                                       sample_text(["3", "2"], ["1", "1"], [["1", "0"], ["0", "1"]], "1")], []),
    ("a diagonal that is not 1 is not used", [sample_text(["1", "2"], ["1", "1"], [["7", "0.5"], ["0.5", "-3"]], "4"),
                                              GOOD2], []),
]


def edge_case(index):
    label, files, options = EDGE_POOLS[index]
    names = file_names(len(files))
    inputs = dict(zip(names, files))
    n = int(options[options.index("-n") + 1]) if "-n" in options else None
    decimals = int(options[options.index("-d") + 1]) if "-d" in options else 10
    model = expect_model(files, n, decimals)
    kind, expected, total = model
    outcome = run_in_folder(start(options + names), inputs)
    if kind != "input":
        return "edge: " + label, judge_success(outcome, expected, total, inputs, None, model.warnings)
    return "edge: " + label, judge_refusal(outcome, 1, inputs)


def known_case(_):
    """Hand-worked totals (n = 2, k = 2) and the texts at the edges."""
    f1 = b" 1.0 2.0\r\n 1.0 1.0\r\n 1 0.5\r\n 0.5 1\r\n 3\r\n"
    f2 = b" 3.0 2.0\r\n 1.0 1.0\r\n 1 0.5\r\n 0.5 1\r\n 1\r\n"
    # N 4, means 1.5 and 2, C11 = 5, C22 = 2, C12 = 1: SDs sqrt(5/3), sqrt(2/3), r 1/sqrt(10)
    expected = (b"  1.5000000000  2.0000000000\r\n  1.2909944487  0.8164965809\r\n"
                b"  1.0000000000  0.3162277660\r\n  0.3162277660  1.0000000000\r\n 4\r\n")
    problems = []
    if exact_model.expected_output([f1, f2]) != expected:
        problems.append("the model is wrong on the worked totals")
    outcome = run_in_folder(start(["a.txt", "b.txt"]), {"a.txt": f1, "b.txt": f2})
    problems += judge_success(outcome, expected, 4, {"a.txt": f1, "b.txt": f2})
    return "worked totals", problems


# (value as (sign, a, b) meaning sign * sqrt(a / b), decimals, text)
TEXTS = [
    ((1, 1, 16), 1, "0.2"),  # 0.25: a tie, to even
    ((1, 9, 16 * 25), 2, "0.15"),  # 0.15 is not a tie (exactly 3/20): 0.15
    ((1, 49, 400), 1, "0.4"),  # 0.35: a tie, to even
    ((-1, 1, 4 * 10 ** 20), 10, "-0.0000000000"),  # -0.5e-10: a tie to 0, the sign kept
    ((1, 1, 4 * 10 ** 20 - 1), 10, "0.0000000001"),  # just above the tie
    ((1, 2, 1), 26, "1.41421356237309504880168872"),
    ((1, 2 * 10 ** 70, 1), 10, "141421356237309504880168872420969807.8569671875"),
    ((1, (10 ** 47 - 1) ** 2, 10 ** 22), 10, " 1.00000000000000000E+0036"),  # rounds up to 10^36
    ((1, (10 ** 47 - 6) ** 2, 10 ** 22), 10, "999999999999999999999999999999999999.9999999999"),
    ((1, 10 ** 72, 1), 10, " 1.00000000000000000E+0036"),
    ((-1, (25 * 10 ** 36) ** 2, 1), 3, "-2.50000000000000000E+0037"),
    ((1, (1999999999999999999 * 5 * 10 ** 18) ** 2, 1), 10, " 1.00000000000000000E+0037"),  # a tie, up
    ((1, (1999999999999999997 * 5 * 10 ** 18) ** 2, 1), 10, " 9.99999999999999998E+0036"),  # a tie, to even
    ((1, (10 ** 54 - 15) ** 2, 10 ** 34), 10, " 1.00000000000000000E+0037"),  # carries into E + 1
    ((1, 0, 1), 4, "0.0000"),
]


def decimal_texts():
    """The model's texts of random square roots against the decimal module at
    200 digits (no ties arise there): the fixed form below 10^36, the
    scientific one above."""
    import decimal
    context = decimal.Context(prec=200)
    rng = random.Random(36)
    problems = []
    for _ in range(2000):
        a = rng.randrange(1, 10 ** rng.randint(1, 90))
        b = rng.randrange(1, 10 ** rng.randint(1, 40))
        decimals = rng.randint(1, 26)
        x = context.sqrt(context.divide(decimal.Decimal(a), decimal.Decimal(b)))
        fixed = x.quantize(decimal.Decimal(1).scaleb(-decimals), rounding=decimal.ROUND_HALF_EVEN,
                           context=context)
        if fixed < 10 ** 36:
            text = format(fixed, "f")
        else:
            digits = x.normalize(context).as_tuple()
            e = len(digits.digits) + digits.exponent - 1
            m = (x.scaleb(17 - e, context)).quantize(decimal.Decimal(1), rounding=decimal.ROUND_HALF_EVEN,
                                                     context=context)
            if m == 10 ** 18:
                m, e = m / 10, e + 1
            d = str(int(m))
            text = " " + d[0] + "." + d[1:] + "E+%04d" % e
        got = exact_model.value_text((1, a, b), decimals)
        if got != text:
            problems.append("sqrt(%d / %d) at %d decimals: %r, decimal module %r" % (a, b, decimals, got, text))
    return problems[:5]


def model_case(seed):
    """The model's integer route against the co-moments computed straight from
    the rule in Fractions, and its texts against a table."""
    from fractions import Fraction
    problems = []
    for value, decimals, text in TEXTS if seed == 0 else []:
        got = exact_model.value_text(value, decimals)
        if got != text:
            problems.append("text of %r at %d decimals: %r, expected %r" % (value, decimals, got, text))
    if seed == 0:
        problems += decimal_texts()
    pool = pool_generator.make_pool(seed)
    try:
        samples = [exact_model.read_sample(f, pool.n) for f in pool.files] if pool.give_n else None
    except exact_model.PoolError:
        samples = None
    if not samples or sum(s.size for s in samples) < 2:
        return "model self-check %d" % seed, problems
    q = exact_model.exact
    size = sum(s.size for s in samples)
    n = pool.n
    mean = [sum(s.size * q(s.means[i]) for s in samples) / size for i in range(n)]

    def co(i, j):
        total = Fraction(0)
        for s in samples:
            r = 1 if i == j else q(s.corr[i][j])
            total += (s.size - 1) * r * q(s.sds[i]) * q(s.sds[j])
            total += s.size * (q(s.means[i]) - mean[i]) * (q(s.means[j]) - mean[j])
        return total

    try:
        pooled = exact_model.pool(samples)
    except exact_model.PoolError:
        if not any(co(i, i) == 0 for i in range(n)):
            problems.append("the model refused a pool with spread")
        return "model self-check %d" % seed, problems
    for i in range(n):
        sign, a, b = pooled.means[i]
        if Fraction(a, b) != mean[i] ** 2 or (sign < 0) != (mean[i] < 0):
            problems.append("mean %d" % i)
        if Fraction(pooled.sds[i][1], pooled.sds[i][2]) != co(i, i) / (size - 1):
            problems.append("variance %d" % i)
        for j in range(n):
            if i != j:
                sign, a, b = pooled.corr[i][j]
                c = co(i, j)
                if Fraction(a, b) != c * c / (co(i, i) * co(j, j)) or (sign < 0) != (c < 0):
                    problems.append("correlation %d,%d" % (i, j))
    return "model self-check %d" % seed, problems


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--bin", required=True)
    parser.add_argument("--cases", type=int, default=2000)
    parser.add_argument("--seed", type=int, default=18)
    parser.add_argument("--runner", default="")
    parser.add_argument("--jobs", type=int, default=min(8, os.cpu_count() or 1))
    options = parser.parse_args()
    Context.program = os.path.abspath(options.bin)
    Context.runner = runner_words(options.runner)

    full = max(24, options.cases // 80)
    jobs = [(known_case, 0), (output_refusal_case, 0), (check_case, 0), (output_case, 0)]
    jobs += [(model_case, s) for s in range(200)]
    jobs += [(refusal_case, i) for i in range(len(REFUSALS))]
    jobs += [(edge_case, i) for i in range(len(EDGE_POOLS))]
    jobs += [(fault_report_case, i) for i in range(len(FAULT_REPORTS))]
    base = options.seed * 1000003
    jobs += [(random_case_full, base + 500000 + s) for s in range(full)]
    jobs += [(random_case_small, base + s) for s in range(options.cases - full)]
    jobs += [(sweep_case, base + 900000 + s) for s in range(4)]
    passed = failed = 0
    with concurrent.futures.ProcessPoolExecutor(options.jobs, initializer=init_worker,
                                                initargs=(Context.program, Context.runner)) as pool:
        for label, problems in pool.map(call, jobs, chunksize=4):
            if problems:
                failed += 1
                print("FAIL %s" % label)
                for p in problems[:6]:
                    print("    " + p)
            else:
                passed += 1
    print("%d passed, %d failed" % (passed, failed))
    return 1 if failed else 0


def random_case_small(seed):
    return random_case(seed, False)


def random_case_full(seed):
    return random_case(seed, True)


def init_worker(program, runner):
    Context.program = program
    Context.runner = runner


def call(job):
    function, argument = job
    try:
        return function(argument)
    except Exception as e:  # a crash of the test itself is a failure too
        return "%s(%r)" % (function.__name__, argument), ["test error: %r" % e]


if __name__ == "__main__":
    sys.exit(main())
