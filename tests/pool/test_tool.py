#!/usr/bin/env python3
"""bimix-pool's options for statisticians against the exact model.

    python3 tests/pool/test_tool.py --bin PATH [--runner CMD] [--jobs J]
                                    [--files N] [--cases N]

  - every output is an input again: a pooled mean that rounds up to 10^36
    takes the scientific form, one just below stays fixed (at most 64
    bytes), for every --decimals 1..26 and both signs, each output read
    again and pooled to the model's bytes;
  - --check knows rounding: 200 sets of three files of integer data with
    x3 = x1 + x2 (singular correlation matrices), written with ten
    decimals, and the pooled outputs of each set: no rejection; matrices
    beyond the rounding still refused;
  - --files-from with N files (default 100,000), also NUL-separated;
  - --format csv and json, of the joined sample and --within, every value
    against the model's exact values (covariances included), read back with
    csv, json and (where present) pandas;
  - -j: the same bytes for 1, 2 and 8 threads and any order of the files,
    the same first failure and the same warnings;
  - the table of error locations (tests/fixtures/locations/cases.json):
    the line, column and byte offset of each case's first fault.
Prints "N passed, M failed" and exits 1 on any failure.
"""

import argparse
import concurrent.futures
import csv
import io
import json
import os
import random
import shutil
import subprocess
import sys
import tempfile
from decimal import Decimal, localcontext
from fractions import Fraction

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, HERE)

import exact_model  # noqa: E402
import pool_generator  # noqa: E402
from pool_runs import file_names, run_in_folder, runner_words  # noqa: E402


class Context:
    program = None
    runner = []
    files = 100000


def start(args):
    return Context.runner + [Context.program] + args


def sample_text(means, sds, corr_lines, size):
    lines = [means, sds] + corr_lines + [[size]]
    return "".join(" " + " ".join(line) + "\r\n" for line in lines).encode()


def pool_of(files, n=None, decimals=10):
    return exact_model.expected_output(files, n, decimals)


# ---------------------------------------------------------------- the 10^36 boundary

def boundary_case(decimals):
    """Two files of one variable whose pooled mean is -+(10^36 - delta / N),
    N = 10^18: delta / N = 0.4 units of the last decimal rounds up to 10^36,
    0.6 units stays below it."""
    problems = []
    size = 10 ** 18
    for sign in ("", "-"):
        for tenths, form in ((4, "scientific"), (6, "fixed")):
            with localcontext() as exact:
                exact.prec = 100
                second = format(Decimal(10) ** 36 - Decimal(tenths) * Decimal(10) ** (17 - decimals), "f")
            files = [sample_text([sign + "1E36"], ["1"], [["1"]], str(size - 1)),
                     sample_text([sign + second], ["1"], [["1"]], "1")]
            label = "D %d, %s%s side" % (decimals, sign or "+", form)
            outcome = run_in_folder(start(["-d", str(decimals), "a.txt", "b.txt"]),
                                    {"a.txt": files[0], "b.txt": files[1]})
            expected = pool_of(files, None, decimals)
            if outcome.code != 0 or outcome.stdout != expected:
                problems.append("%s: %r, expected %r" % (label, outcome, expected[:80]))
                continue
            mean = outcome.stdout.split(b"\r\n")[0].strip()
            if form == "scientific" and mean != (sign or "").encode() + b"1.00000000000000000E+0036":
                problems.append("%s: the mean is written %r" % (label, mean))
            if form == "fixed" and (mean != (sign + "9" * 36 + "." + "9" * decimals).encode() or len(mean) > 64):
                problems.append("%s: the mean is written %r" % (label, mean))
            # The output read again: one sample, the same text.
            again = run_in_folder(start(["-d", str(decimals), "t.txt"]), {"t.txt": outcome.stdout})
            if again.code != 0 or again.stdout != pool_of([outcome.stdout], None, decimals):
                problems.append("%s: the output read again: %r" % (label, again))
    return "10^36 boundary, --decimals %d" % decimals, problems


def zero_variables_case(_):
    files = [b" 3\r\n", b" 4\r\n"]
    outcome = run_in_folder(start(["a.txt", "b.txt"]), {"a.txt": files[0], "b.txt": files[1]})
    problems = []
    if outcome.code != 0 or outcome.stdout != b" \r\n \r\n 7\r\n":
        problems.append("n = 0: %r" % outcome)
    again = run_in_folder(start(["t.txt", "t.txt"]), {"t.txt": outcome.stdout})
    if again.code != 0 or again.stdout != b" \r\n \r\n 14\r\n":
        problems.append("n = 0 read again: %r" % again)
    return "n = 0 is an input again", problems


# ---------------------------------------------------------------- --check and rounding

def integer_group(rng, m):
    """m observations of x1, x2 (integer counts) and x3 = x1 + x2."""
    rows = []
    for _ in range(m):
        a, b = rng.randint(0, 40), rng.randint(0, 60)
        rows.append((a, b, a + b))
    return rows


def group_text(rows, decimals=10):
    """The statistics of the rows, each value rounded once to the decimals."""
    m, n = len(rows), len(rows[0])
    mean = [Fraction(sum(r[i] for r in rows), m) for i in range(n)]
    co = [[sum((r[i] - mean[i]) * (r[j] - mean[j]) for r in rows) for j in range(n)] for i in range(n)]
    text = lambda v: exact_model.value_text(v, decimals)  # noqa: E731
    means = [text(exact_model.rational(x)) for x in mean]
    sds = [text((1, co[i][i].numerator, co[i][i].denominator * (m - 1))) for i in range(n)]
    corr = [[("1." + "0" * decimals) if i == j else
             text((-1 if co[i][j] < 0 else 1, (co[i][j] ** 2).numerator * (co[i][i] * co[j][j]).denominator,
                   (co[i][j] ** 2).denominator * (co[i][i] * co[j][j]).numerator))
             for i in range(n)] for j in range(n)]
    return sample_text(means, sds, corr, str(m))


def collinear_case(seed):
    """Sets of three files of collinear data: --check passes each set and
    its pooled output."""
    problems = []
    for s in range(seed * 20, seed * 20 + 20):
        rng = random.Random(s)
        files = {}
        while len(files) < 3:
            rows = integer_group(rng, rng.randint(3, 30))
            if len(set(r[0] for r in rows)) > 1 and len(set(r[1] for r in rows)) > 1:
                files["g%d.txt" % len(files)] = group_text(rows)
        outcome = run_in_folder(start(["--check", "-o", "pooled.txt"] + sorted(files)), files)
        if outcome.code != 0:
            problems.append("set %d rejected: %r" % (s, outcome))
            continue
        pooled = outcome.files["pooled.txt"]
        again = run_in_folder(start(["--check", "pooled.txt"]), {"pooled.txt": pooled})
        if again.code != 0:
            problems.append("set %d: its pooled output rejected: %r" % (s, again))
    return "--check on collinear integer data, sets %d-%d" % (seed * 20, seed * 20 + 19), problems


def impossible_case(_):
    """Beyond the rounding of the decimals --check still refuses: x3 = x1 + x2
    with correlations 0.7072 (four decimals; the true value is 0.70710678)."""
    problems = []
    for r, code, what in (("0.7072", 1, "refused"), ("0.70711", 0, "a warning")):
        zero = "0." + "0" * (len(r) - 2)
        text = sample_text(["1", "2", "3"], ["1", "1", "1.41421"],
                           [["1", zero, r], [zero, "1", r], [r, r, "1"]], "20")
        outcome = run_in_folder(start(["--check", "c.txt"]), {"c.txt": text})
        if outcome.code != code:
            problems.append("%s: %r" % (r, outcome))
        if b"not positive semidefinite" not in outcome.stderr or (code == 0) != (b"warning: " in outcome.stderr):
            problems.append("%s: not %s: %r" % (r, what, outcome.stderr))
        quiet = run_in_folder(start(["--check", "-q", "c.txt"]), {"c.txt": text})
        if code == 0 and quiet.stderr:
            problems.append("-q still warns: %r" % quiet.stderr)
    return "--check refuses beyond the rounding", problems


# ---------------------------------------------------------------- --files-from

def files_from_case(_):
    count = Context.files
    folder = tempfile.mkdtemp(prefix="bimix-pool-files-")
    try:
        rng = random.Random(100000)
        names, samples = [], []
        for k in range(count):
            text = b" %d.%d\r\n %d.5\r\n 1\r\n %d\r\n" % (rng.randint(-50, 50), rng.randint(0, 99),
                                                       rng.randint(0, 9), rng.randint(1, 40))
            name = "d%d/f%06d.txt" % (k // 10000, k)
            os.makedirs(os.path.join(folder, os.path.dirname(name)), exist_ok=True)
            with open(os.path.join(folder, name), "wb") as f:
                f.write(text)
            names.append(name)
            samples.append(exact_model.read_sample(text, 1))
        expected = exact_model.totals_bytes(exact_model.pool(samples), 12)
        with open(os.path.join(folder, "list.txt"), "w") as f:
            f.write("\n".join(names) + "\n")
        with open(os.path.join(folder, "list0.txt"), "wb") as f:
            f.write(b"\0".join(n.encode() for n in names[:1000]) + b"\0")
        problems = []
        for args, stdin, want in ((["--files-from", "list.txt"], None, expected),
                                  (["--files-from", "-"], ("\n".join(names)).encode(), expected),
                                  (["-0", "--files-from", "list0.txt"], None,
                                   exact_model.totals_bytes(exact_model.pool(samples[:1000]), 12))):
            proc = subprocess.run(start(["-d", "12"] + args), cwd=folder, input=stdin,
                                  stdin=None if stdin is not None else subprocess.DEVNULL,
                                  stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=600)
            if proc.returncode != 0 or proc.stdout != want:
                problems.append("%s: exit %d, %r %r, expected %r" % (" ".join(args), proc.returncode,
                                                                   proc.stdout[:120], proc.stderr[:200], want[:120]))
        return "--files-from with %d files" % count, problems
    finally:
        shutil.rmtree(folder, ignore_errors=True)


# ---------------------------------------------------------------- tables

def model_tables(samples, within, decimals):
    """The model's texts of every value of the tables: means, SDs, the
    correlation and covariance cells [i][j] (None where a variable has no
    spread), the size and the divisor."""
    q = exact_model.exact
    n = len(samples[0].means)
    size = sum(s.size for s in samples)
    k = len(samples)
    mean = [sum(s.size * q(s.means[i]) for s in samples) / size for i in range(n)]

    def co(i, j):
        total = Fraction(0)
        for s in samples:
            r = 1 if i == j else q(s.corr[i][j])
            total += (s.size - 1) * r * q(s.sds[i]) * q(s.sds[j])
            if not within:
                total += s.size * (q(s.means[i]) - mean[i]) * (q(s.means[j]) - mean[j])
        return total

    divisor = size - k if within else size - 1
    text = lambda v: exact_model.value_text(v, decimals).strip()  # noqa: E731
    c = [[co(i, j) for j in range(n)] for i in range(n)]
    means = [text(exact_model.rational(m)) for m in mean]
    sds = [text((1, c[i][i].numerator, c[i][i].denominator * divisor)) for i in range(n)]
    corr, cov = {}, {}
    for i in range(n):
        for j in range(n):
            cov[i, j] = text(exact_model.rational(c[i][j] / divisor))
            if c[i][i] == 0 or c[j][j] == 0:
                corr[i, j] = None
            elif i == j:
                corr[i, j] = "1." + "0" * decimals
            else:
                r2 = c[i][j] ** 2 / (c[i][i] * c[j][j])
                corr[i, j] = text((-1 if c[i][j] < 0 else 1, r2.numerator, r2.denominator))
    return {"size": size, "df": divisor, "mean": means, "sd": sds, "corr": corr, "cov": cov}


NAME_CHOICES = ["height", "weight, kg", 'say "hi"', "größe", "x1", "α", "a;b", " spaced "]


def table_case(seed):
    pool = pool_generator.make_pool(seed)
    rng = random.Random(seed)
    problems = []
    label = "tables, pool seed %d" % seed
    try:
        n = pool.variables if pool.give_n else exact_model.infer_variables(pool.files[0])
        if n is None:
            return label, []
        samples = [exact_model.read_sample(f, n) for f in pool.files]
    except exact_model.PoolError:
        return label, []
    size, k = sum(s.size for s in samples), len(samples)
    names = rng.sample(NAME_CHOICES, n) if n <= len(NAME_CHOICES) and rng.random() < 0.5 else None
    inputs = dict(zip(file_names(len(pool.files)), pool.files))
    for within in (False, True):
        if size - (k if within else 1) <= 0 and n >= 1:
            continue
        model = model_tables(samples, within, pool.decimals)
        for form in ("csv", "json"):
            args = ["-n", str(n), "-d", str(pool.decimals), "--format", form] + (["--within"] if within else [])
            files = dict(inputs)
            if names:
                files["names.txt"] = "".join(name + "\n" for name in names).encode()
                args += ["--names-from", "names.txt"]
            outcome = run_in_folder(start(args + sorted(inputs)), files)
            what = "%s%s" % (form, " --within" if within else "")
            if outcome.code != 0:
                problems.append("%s: %r" % (what, outcome))
                continue
            got = read_csv(outcome.stdout, n) if form == "csv" else read_json(outcome.stdout, n)
            want_names = names or ["x%d" % (i + 1) for i in range(n)]
            if got["names"] != want_names:
                problems.append("%s: names %r, expected %r" % (what, got["names"], want_names))
            for key in ("size", "df", "mean", "sd", "corr", "cov"):
                if form == "csv" and n == 0 and key in ("size", "df"):
                    continue  # a table of no variables has its header alone
                if got[key] != model[key]:
                    diff = [(c, got[key][c], model[key][c]) for c in model[key] if got[key][c] != model[key][c]] \
                        if isinstance(model[key], dict) else (got[key], model[key])
                    problems.append("%s: %s differs: %r" % (what, key, diff[:3] if isinstance(diff, list) else diff))
            if form == "json" and n >= 1 and not pandas_reads(outcome.stdout, n):
                problems.append("%s: pandas does not read the matrices" % what)
    return label, problems


def read_csv(data, n):
    rows = list(csv.reader(io.StringIO(data.decode("utf-8"), newline="")))
    header, body = rows[0], rows[1:]
    names = [row[0] for row in body]
    assert header[:5] == ["variable", "size", "df", "mean", "sd"], header
    assert header[5:] == ["cor_" + v for v in names] + ["cov_" + v for v in names], header
    got = {"names": names, "size": int(body[0][1]) if body else None, "df": int(body[0][2]) if body else None,
           "mean": [row[3] for row in body], "sd": [row[4] for row in body], "corr": {}, "cov": {}}
    for j, row in enumerate(body):
        for i in range(n):
            got["corr"][i, j] = row[5 + i] or None
            got["cov"][i, j] = row[5 + n + i]
    if not body:
        got["size"], got["df"] = None, None
    return got


def read_json(data, n):
    doc = json.loads(data.decode("utf-8"))
    text = doc["decimal"]
    got = {"names": doc["variables"], "size": doc["size"], "df": doc["df"], "mean": text["mean"], "sd": text["sd"],
           "corr": {}, "cov": {}}
    for j in range(n):
        for i in range(n):
            got["corr"][i, j] = text["correlation"][j][i]
            got["cov"][i, j] = text["covariance"][j][i]
            # The numbers are the same texts.
            number = doc["correlation"][j][i]
            if (number is None) != (text["correlation"][j][i] is None) or \
                    (number is not None and float(text["correlation"][j][i]) != number):
                got["corr"][i, j] = "number %r" % number
    if int(text["size"]) != doc["size"] or [float(x) for x in text["mean"]] != doc["mean"]:
        got["size"] = "numbers and texts differ"
    return got


def pandas_reads(data, n):
    try:
        import pandas
    except ImportError:
        return True
    doc = json.loads(data.decode("utf-8"))
    frame = pandas.DataFrame(doc["covariance"], index=doc["variables"], columns=doc["variables"])
    means = pandas.Series(doc["mean"], index=doc["variables"])
    return frame.shape == (n, n) and len(means) == n


def table_sizes_case(_):
    """A size of 2^63 - 1 and more as JSON integers and CSV fields; in the
    tables a variable without spread is no error."""
    problems = []
    big = "9223372036854775807"
    files = {"a.txt": sample_text(["1", "7"], ["1", "0"], [["1", "0"], ["0", "1"]], big),
             "b.txt": sample_text(["2", "7"], ["1", "0"], [["1", "0"], ["0", "1"]], big)}
    for form in ("csv", "json"):
        outcome = run_in_folder(start(["--format", form, "a.txt", "b.txt"]), files)
        if outcome.code != 0:
            problems.append("%s: %r" % (form, outcome))
            continue
        got = read_csv(outcome.stdout, 2) if form == "csv" else read_json(outcome.stdout, 2)
        if got["size"] != 2 * int(big) or got["corr"][1, 1] is not None or got["corr"][0, 1] is not None:
            problems.append("%s: %r" % (form, got))
    outcome = run_in_folder(start(["a.txt", "b.txt"]), files)
    if outcome.code != 1 or b"variable 2 has no spread" not in outcome.stderr:
        problems.append("the layout of a variable without spread: %r" % outcome)
    return "tables: large sizes, no spread", problems


# ---------------------------------------------------------------- -j

def jobs_case(seed):
    pool = pool_generator.make_pool(seed, full_size=seed % 10 == 0)
    names = file_names(len(pool.files))
    inputs = dict(zip(names, pool.files))
    options = pool.args([]) + ["-d", str(pool.decimals)]
    rng = random.Random(seed)
    outcomes = []
    for jobs in (1, 2, 8):
        order = list(names)
        if jobs != 1 and pool.give_n:
            rng.shuffle(order)
        for form in (["--format", "json"], []) if jobs == 8 else ([],):
            outcome = run_in_folder(start(options + ["-j", str(jobs)] + form + order), inputs)
            outcomes.append((jobs, form, outcome))
    problems = []
    first = outcomes[0][2]
    for jobs, form, outcome in outcomes[1:]:
        if form:
            continue
        if (outcome.code, outcome.stdout, outcome.stderr) != (first.code, first.stdout, first.stderr) and \
                not (pool.give_n and outcome.code == first.code == 0 and outcome.stdout == first.stdout):
            problems.append("-j %d: %r, -j 1: %r" % (jobs, outcome, first))
    return "-j 1, 2, 8, pool seed %d (k %d)" % (seed, len(pool.files)), problems


def jobs_failure_case(_):
    """The first failing file of the list is the one told, for every -j, with
    the warnings of the files before it."""
    good = sample_text(["1", "2"], ["1", "1"], [["1", "0.5"], ["0.5", "1"]], "5")
    warned = good + b" 7\r\n"
    bad = sample_text(["1", "x"], ["1", "1"], [["1", "0.5"], ["0.5", "1"]], "5")
    files = {"f%02d.txt" % k: (bad if k in (13, 27) else warned if k in (4, 20) else good) for k in range(40)}
    problems = []
    seen = set()
    for jobs in (1, 2, 3, 8, 16):
        for _ in range(3):
            outcome = run_in_folder(start(["-n", "2", "-j", str(jobs)] + sorted(files)), files)
            seen.add((outcome.code, outcome.stderr))
    if len(seen) != 1:
        problems.append("different outcomes: %r" % seen)
    code, stderr = next(iter(seen))
    lines = stderr.splitlines()
    if code != 1 or len(lines) != 2 or b"'f04.txt': warning: " not in lines[0] or b"'f13.txt'" not in lines[1]:
        problems.append("exit %d, %r" % (code, stderr))
    return "-j: the first failure of the list", problems


# ---------------------------------------------------------------- locations

def locations_case(_):
    cases = json.load(open(os.path.join(ROOT, "tests", "fixtures", "locations", "cases.json")))
    problems = []
    for case in cases:
        data = case["content"].encode("latin-1")
        args = ["-n", str(case["n"])] if case["n"] is not None else []
        outcome = run_in_folder(start(args + ["c.txt"]), {"c.txt": data})
        place = b"'c.txt': line %d, column %d (byte %d): element %d" % (case["line"], case["column"], case["offset"],
                                                                      case["element"])
        if outcome.code != 1 or not outcome.stderr.startswith(b"bimix-pool: " + place):
            problems.append("%s: %r, expected %r" % (case["name"], outcome.stderr, place))
        said = b"not a number" if case["kind"] == "bad_number" else b"not enough elements"
        if said not in outcome.stderr:
            problems.append("%s: %r does not say %r" % (case["name"], outcome.stderr, said))
        if case.get("ending") == "empty_line" and b"the empty line %d ends the data" % case["line"] not in outcome.stderr:
            problems.append("%s: the empty line is not named: %r" % (case["name"], outcome.stderr))
    return "the table of error locations (%d cases)" % len(cases), problems


# ---------------------------------------------------------------- running

def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--bin", required=True)
    parser.add_argument("--runner", default="")
    parser.add_argument("--jobs", type=int, default=min(8, os.cpu_count() or 1))
    parser.add_argument("--files", type=int, default=100000)
    parser.add_argument("--cases", type=int, default=150)
    options = parser.parse_args()
    Context.program = os.path.abspath(options.bin)
    Context.runner = runner_words(options.runner)
    Context.files = options.files
    jobs = [(files_from_case, 0)]
    jobs += [(boundary_case, d) for d in range(1, 27)]
    jobs += [(zero_variables_case, 0), (impossible_case, 0), (table_sizes_case, 0), (jobs_failure_case, 0),
             (locations_case, 0)]
    jobs += [(collinear_case, s) for s in range(10)]
    jobs += [(table_case, 7000 + s) for s in range(options.cases)]
    jobs += [(jobs_case, 8000 + s) for s in range(options.cases // 3)]
    passed = failed = 0
    with concurrent.futures.ProcessPoolExecutor(options.jobs, initializer=init_worker,
                                                initargs=(Context.program, Context.runner, Context.files)) as pool:
        for label, problems in pool.map(call, jobs):
            if problems:
                failed += 1
                print("FAIL %s" % label)
                for p in problems[:6]:
                    print("    " + p)
            else:
                passed += 1
    print("%d passed, %d failed" % (passed, failed))
    return 1 if failed else 0


def init_worker(program, runner, files):
    Context.program, Context.runner, Context.files = program, runner, files


def call(job):
    function, argument = job
    try:
        return function(argument)
    except Exception as e:  # a crash of the test itself is a failure too
        return "%s(%r)" % (function.__name__, argument), ["test error: %r" % e]


if __name__ == "__main__":
    sys.exit(main())
