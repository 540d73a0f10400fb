#!/usr/bin/env python3
"""bimix-summarize against the exact model (summary_model.py), byte for byte.

    python3 tests/summarize/test_summarize.py --bin PATH [--pool PATH]
                                              [--cases N] [--runner CMD]

  - random tables: the sample file equal to the model's, with -j 1 and -j 8,
    for any --decimals; with --by, every group's file (groups of one and two
    rows among them) and the index;
  - the merge law: the rows shuffled and split into files of random sizes
    (one row, or only the header, among them) give the bytes of the whole;
    tables of some megabytes, which are read in many pieces, give the
    model's bytes with -j 1 and -j 8, as one file and as three;
  - pooling: bimix-pool -d 26 of the groups' files agrees with the summary of
    all rows to within a unit of the 20th decimal;
  - --format csv and json: bimix-pool's tables of the exact statistics, with
    the header's names, and the groups' files named with their extension;
  - every failure with its exit code and message (its row and field), the
    usage errors, and a Ctrl-C (exit 130);
  - the line of progress on a terminal.
Prints "N passed, M failed" and exits 1 on any failure.
"""

import argparse
import json
import concurrent.futures
import os
import random
import re
import shlex
import signal
import subprocess
import sys
import tempfile
import time
from fractions import Fraction

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import summary_model  # noqa: E402
from summary_model import exact_model  # noqa: E402


class Context:
    program = None
    pool = None
    runner = []


def run(args, folder, stdin=b""):
    done = subprocess.run(Context.runner + [Context.program] + args, cwd=folder, input=stdin,
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=300)
    return done.returncode, done.stdout, done.stderr.decode("utf-8", "replace")


def write(folder, name, data):
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)
    return name


def model_case(seed):
    """One random table: every -j and a random -d give the model's bytes."""
    table = summary_model.Table(seed)
    rng = random.Random(seed)
    decimals = rng.choice([10, 10, rng.randint(1, 26)])
    expected = summary_model.layout(table.values, decimals)
    problems = []
    with tempfile.TemporaryDirectory() as folder:
        write(folder, "t.csv", table.csv())
        for jobs in ("1", "8"):
            code, out, err = run(["-d", str(decimals), "-j", jobs, "-q", "t.csv"], folder)
            if code != 0 or out != expected:
                problems.append("-j %s: exit %d %r\n      got      %r\n      expected %r" % (jobs, code, err, out, expected))
    return "model %d" % seed, problems


def table_texts(rows, decimals):
    """The texts of bimix-pool's tables for the statistics of rows (lists of
    Fractions): means, sds, and the correlation and covariance cells by
    correlation line (None for a correlation without spread on both sides)."""
    n, size = len(rows[0]), len(rows)
    means = [sum(r[i] for r in rows) / size for i in range(n)]
    dev = [[r[i] - means[i] for r in rows] for i in range(n)]
    co = [[sum(a * b for a, b in zip(dev[i], dev[j])) for i in range(n)] for j in range(n)]
    spread = [size >= 2 and co[i][i] != 0 for i in range(n)]

    def text(triple):
        return exact_model.value_text(triple, decimals).lstrip(" ")

    zero = text((1, 0, 1))
    sds = [text((1, co[i][i] / (size - 1), 1)) if size >= 2 else zero for i in range(n)]
    correlations = [[None if not (spread[i] and spread[j]) else "1." + "0" * decimals if i == j else
                     text((-1 if co[j][i] < 0 else 1, co[j][i] ** 2, co[i][i] * co[j][j])) for i in range(n)]
                    for j in range(n)]
    covariances = [[text(exact_model.rational(co[j][i] / (size - 1))) if size >= 2 else zero for i in range(n)]
                   for j in range(n)]
    return [text(exact_model.rational(m)) for m in means], sds, correlations, covariances


def tables_case(seed):
    """--format json and csv: bimix-pool's tables of the exact statistics of
    the rows, with the header's names; the groups' files take the form's
    extension."""
    table = summary_model.Table(seed)
    decimals = random.Random(seed).randint(1, 26)
    means, sds, correlations, covariances = table_texts(table.values, decimals)
    size = len(table.values)
    problems = []
    with tempfile.TemporaryDirectory() as folder:
        write(folder, "t.csv", table.csv())
        code, out, err = run(["--format", "json", "-d", str(decimals), "-q", "t.csv"], folder)
        got = json.loads(out) if code == 0 else {}
        expected = {"size": str(size), "df": str(size - 1), "mean": means, "sd": sds, "correlation": correlations,
                    "covariance": covariances}
        if code != 0 or got.get("decimal") != expected or got.get("variables") != table.names:
            problems.append("json: exit %d %r\n      got      %r\n      expected %r" % (code, err, got, expected))
        code, out, err = run(["--format", "csv", "-d", str(decimals), "-q", "t.csv"], folder)
        lines = ["variable,size,df,mean,sd," + ",".join("cor_" + v for v in table.names) + "," +
                 ",".join("cov_" + v for v in table.names)]
        for j, name in enumerate(table.names):
            lines.append(",".join([name, str(size), str(size - 1), means[j], sds[j]] +
                                  [c or "" for c in correlations[j]] + covariances[j]))
        expected_csv = "".join(line + "\r\n" for line in lines).encode()
        if code != 0 or out != expected_csv:
            problems.append("csv: exit %d %r\n      got      %r\n      expected %r" % (code, err, out, expected_csv))
        os.mkdir(os.path.join(folder, "out"))
        write(folder, "g.csv", table.csv(grouped=True))
        code, out, err = run(["--format", "csv", "--by", "group", "--out-dir", "out", "-q", "g.csv"], folder)
        files = sorted(os.listdir(os.path.join(folder, "out")))
        wanted = sorted(["index.csv"] + ["%s.csv" % g for g in set(table.groups)])
        if code != 0 or files != wanted:
            problems.append("--by --format csv: exit %d %r, files %r, expected %r" % (code, err, files, wanted))
    return "tables %d" % seed, problems


def groups_case(seed):
    """--by: each group's file as the model gives its rows, and the index."""
    table = summary_model.Table(seed, rows=random.Random(seed).randint(3, 60), groups=random.Random(seed).randint(1, 4))
    problems = []
    with tempfile.TemporaryDirectory() as folder:
        write(folder, "t.csv", table.csv(grouped=True))
        os.mkdir(os.path.join(folder, "out"))
        code, out, err = run(["--by", "group", "--out-dir", "out", "-j", "3", "-q", "t.csv"], folder)
        if code != 0:
            return "groups %d" % seed, ["exit %d: %s" % (code, err)]
        names = sorted(set(table.groups), key=lambda g: g.encode())
        index = "group,file,rows\r\n"
        for name in names:
            rows = [v for v, g in zip(table.values, table.groups) if g == name]
            index += "%s,%s.txt,%d\r\n" % (name, name, len(rows))
            with open(os.path.join(folder, "out", name + ".txt"), "rb") as f:
                got = f.read()
            if got != summary_model.layout(rows):
                problems.append("group %s: %r" % (name, got))
        with open(os.path.join(folder, "out", "index.csv"), "rb") as f:
            if f.read() != index.encode():
                problems.append("the index")
    return "groups %d" % seed, problems


def merge_case(seed):
    """The rows shuffled and split into files give the bytes of the whole."""
    table = summary_model.Table(seed)
    rng = random.Random(seed)
    order = list(range(len(table.texts)))
    rng.shuffle(order)
    pieces, at = [], 0
    while at < len(order):
        take = rng.choice([0, 1, rng.randint(1, 30)])
        pieces.append(order[at:at + take])
        at += take
    if not pieces[0]:
        pieces[0], pieces[-1] = pieces[-1], pieces[0]  # the first file chooses the columns
    expected = summary_model.layout(table.values)
    with tempfile.TemporaryDirectory() as folder:
        names = [write(folder, "p%d.csv" % k, table.csv(piece)) for k, piece in enumerate(pieces)]
        code, out, err = run(["-j", rng.choice(["1", "2", "8"]), "-q"] + names, folder)
    if code != 0 or out != expected:
        return "merge %d" % seed, ["%d files: exit %d %s %r" % (len(names), code, err, out)]
    return "merge %d" % seed, []


def large_case(seed):
    """A table of some megabytes, cut into pieces: -j 1 and -j 8 give the
    model's bytes, as one file and as three."""
    table = summary_model.Table(seed, rows=40000)
    expected = summary_model.layout(table.values, 14)
    problems = []
    with tempfile.TemporaryDirectory() as folder:
        write(folder, "t.csv", table.csv())
        third = len(table.texts) // 3
        parts = [list(range(0, third)), list(range(third, 2 * third)), list(range(2 * third, len(table.texts)))]
        names = [write(folder, "p%d.csv" % k, table.csv(part)) for k, part in enumerate(parts)]
        for jobs in ("1", "8"):
            for files in (["t.csv"], names):
                code, out, err = run(["-d", "14", "-j", jobs, "-q"] + files, folder)
                if code != 0 or out != expected:
                    problems.append("-j %s, %d files: exit %d %s %r" % (jobs, len(files), code, err, out[:200]))
    return "large %d" % seed, problems


def values_of(text):
    return [Fraction(word) for word in text.split()]


def pooling_case(seed):
    """bimix-pool -d 26 of the groups' files, against the summary of all rows
    (of variables with spread: bimix-pool's layout refuses a pool without)."""
    table = summary_model.Table(seed, rows=60, groups=3)
    if any(len(set(column)) == 1 for column in zip(*table.values)):
        return "pooling %d" % seed, []
    with tempfile.TemporaryDirectory() as folder:
        write(folder, "t.csv", table.csv(grouped=True))
        os.mkdir(os.path.join(folder, "out"))
        code, _, err = run(["--by", "group", "--out-dir", "out", "-d", "26", "-q", "t.csv"], folder)
        if code != 0:
            return "pooling %d" % seed, ["summarize: exit %d %s" % (code, err)]
        files = sorted(os.path.join("out", f) for f in os.listdir(os.path.join(folder, "out")) if f != "index.csv")
        pooled = subprocess.run(Context.runner + [Context.pool, "-d", "20"] + files, cwd=folder,
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        code, whole, err = run(["-d", "20", "-q", "t.csv"], folder)
    if pooled.returncode != 0 or code != 0:
        return "pooling %d" % seed, ["pool exit %d, summarize exit %d %s" % (pooled.returncode, code, err)]
    a, b = values_of(pooled.stdout.decode()), values_of(whole.decode())
    worst = max(abs(x - y) for x, y in zip(a, b))
    if len(a) != len(b) or worst > Fraction(1, 10 ** 20):
        return "pooling %d" % seed, ["differ by %s" % float(worst)]
    return "pooling %d" % seed, []


# (arguments, standard input, exit code, the start of the message)
FAILURES = [
    (["t.csv"], b"x,y\n1,2\n3,abc\n", 1,
     "bimix-summarize: 't.csv': line 3, column 3 (byte 11): row 2, field 2 'y': not a number: 'abc'"),
    (["t.csv"], b"x,y\n1,2\n3,\n", 1, "bimix-summarize: 't.csv': line 3, column 3 (byte 11): row 2, field 2 'y': a missing value"),
    (["t.csv"], b"x,y\n1,2\ninf,3\n", 1, "bimix-summarize: 't.csv': line 3, column 1 (byte 9): row 2, field 1 'x': an infinity: 'inf'"),
    (["t.csv"], b"x,y\n1,2\n3,4,5\n", 1,
     "bimix-summarize: 't.csv': line 3, column 1 (byte 9): row 2: 3 fields, where the first record has 2"),
    (["t.csv"], b"x,y\n1,2\n3,\"4\n", 1,
     "bimix-summarize: 't.csv': line 3, column 3 (byte 11): row 2, field 2 'y': a quoted field that is not closed"),
    (["t.csv"], b"x,y\n1,2\n3,4\"\n", 1, "bimix-summarize: 't.csv': line 3, column 4 (byte 12): row 2, field 2 'y': a quote in"),
    (["-c", "x,z", "t.csv"], b"x,y\n1,2\n", 1, "bimix-summarize: 't.csv': no column 'z'"),
    (["t.csv"], b"x,y\n", 1, "bimix-summarize: 't.csv': no rows to summarise"),
    (["--drop-missing", "t.csv"], b"x,y\n1,2\n,3\n", 0, "bimix-summarize: warning: 1 row with a missing value"),
    (["missing.csv"], b"", 1, "bimix-summarize: 'missing.csv': cannot open: "),
    (["-"], b"x\n1\nx\n", 1, "bimix-summarize: standard input: line 3, column 1 (byte 5): row 2, field 1 'x': not a number: 'x'"),
    (["--by", "g", "t.csv"], b"", 2, "bimix-summarize: --by writes one file per group: give the folder with --out-dir"),
    (["-d", "27", "t.csv"], b"", 2, "bimix-summarize: the decimals must be a whole number from 1 to 26, not '27'"),
    (["-j", "0", "t.csv"], b"", 2, "bimix-summarize: the jobs must be a whole number from 1 to 256, not '0'"),
    (["--format", "xml", "t.csv"], b"", 2, "bimix-summarize: the format must be"),
    (["--bogus"], b"", 2, "bimix-summarize: unknown option '--bogus'"),
    (["-", ""], b"", 2, "bimix-summarize: standard input ('-' or an empty name) can be read only once"),
]


def interrupt_case(_):
    """Ctrl-C while a FIFO without a writer is opened: exit 130, nothing written."""
    if Context.runner:
        return "interrupt", []  # the emulators' signals are not the program's
    with tempfile.TemporaryDirectory() as folder:
        fifo = os.path.join(folder, "in.csv")
        os.mkfifo(fifo)
        process = subprocess.Popen([Context.program, "-o", "out.txt", "in.csv"], cwd=folder, stdout=subprocess.PIPE,
                                   stderr=subprocess.PIPE)
        time.sleep(0.3)
        process.send_signal(signal.SIGINT)
        out, err = process.communicate(timeout=30)
        written = os.path.exists(os.path.join(folder, "out.txt"))
    if process.returncode != 130 or written or b"interrupted while it was opened" not in err:
        return "interrupt", ["exit %d, %r, output written: %s" % (process.returncode, err, written)]
    return "interrupt", []


def progress_case(_):
    """A reading of more than a second with standard error on a terminal
    shows the megabytes read on one line, cleared before the end; without a
    terminal, or with -q, nothing."""
    if Context.runner:
        return "progress", []
    import pty
    rows = b"1.5,2.25,3\n-4,0.5,7\n"
    problems = []
    for quiet in (False, True):
        with tempfile.TemporaryDirectory() as folder:
            fifo = os.path.join(folder, "in.csv")
            os.mkfifo(fifo)
            leader, follower = pty.openpty()
            process = subprocess.Popen([Context.program, "-j", "2"] + (["-q"] if quiet else []) + ["in.csv"],
                                       cwd=folder, stdout=subprocess.PIPE, stderr=follower)
            os.close(follower)
            with open(fifo, "wb") as f:
                f.write(b"a,b,c\n")
                for _ in range(30):  # 3 MB over about 1.5 s
                    f.write(rows * 5000)
                    f.flush()
                    time.sleep(0.05)
            out, _ = process.communicate(timeout=60)
            shown = b""
            while True:
                try:
                    chunk = os.read(leader, 4096)
                except OSError:
                    break
                if not chunk:
                    break
                shown += chunk
            os.close(leader)
        if process.returncode != 0 or not out.endswith(b" 300000\r\n"):
            problems.append("exit %d, %r" % (process.returncode, out[-40:]))
        if quiet and shown:
            problems.append("-q showed %r" % shown[:80])
        if not quiet and (b" MB read" not in shown or not re.search(rb"MB read\r +\r$", shown)):
            problems.append("no progress line, or not cleared: %r" % shown[-120:])
    return "progress", problems


def failure_case(index):
    args, data, code, message = FAILURES[index]
    with tempfile.TemporaryDirectory() as folder:
        write(folder, "t.csv", data)
        got_code, out, err = run(args, folder, stdin=data)
    problems = []
    if got_code != code or not err.startswith(message) or (code != 0 and out):
        problems.append("exit %d (expected %d), stderr %r" % (got_code, code, err))
    return "failure %d %s" % (index, " ".join(args)), problems


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--bin", required=True)
    parser.add_argument("--pool", required=True)
    parser.add_argument("--cases", type=int, default=300)
    parser.add_argument("--seed", type=int, default=27)
    parser.add_argument("--runner", default="")
    parser.add_argument("--jobs", type=int, default=min(8, os.cpu_count() or 1))
    options = parser.parse_args()
    Context.program = os.path.abspath(options.bin)
    Context.pool = os.path.abspath(options.pool)
    Context.runner = shlex.split(options.runner)
    base = options.seed * 100003
    jobs = [(failure_case, i) for i in range(len(FAILURES))] + [(interrupt_case, 0), (progress_case, 0)]
    jobs += [(model_case, base + s) for s in range(options.cases)]
    jobs += [(groups_case, base + s) for s in range(options.cases // 5)]
    jobs += [(tables_case, base + s) for s in range(options.cases // 5)]
    jobs += [(merge_case, base + s) for s in range(options.cases // 3)]
    jobs += [(pooling_case, base + s) for s in range(options.cases // 15)]
    jobs += [(large_case, base + s) for s in range(3)]
    passed = failed = 0
    with concurrent.futures.ProcessPoolExecutor(options.jobs, initializer=init_worker,
                                                initargs=(Context.program, Context.pool, Context.runner)) as pool:
        for label, problems in pool.map(call, jobs, chunksize=4):
            if problems:
                failed += 1
                print("FAIL %s" % label)
                for p in problems[:4]:
                    print("    " + p)
            else:
                passed += 1
    print("%d passed, %d failed" % (passed, failed))
    return 1 if failed else 0


def init_worker(program, pool, runner):
    Context.program, Context.pool, Context.runner = program, pool, runner


def call(job):
    function, argument = job
    try:
        return function(argument)
    except Exception as e:  # a crash of the test itself is a failure too
        return "%s(%r)" % (function.__name__, argument), ["test error: %r" % e]


if __name__ == "__main__":
    sys.exit(main())
