#!/usr/bin/env python3
"""bimix_chain and the loop of bimix_stats_pool_pair, through ctypes over
the shared library, against real chains of BimixD runs.

    python3 tests/library/test_chain_api.py --library PATH --bin-bimixd PATH
                                           [--module FOLDER --bin-pool PATH]
                                           [--chains N] [--seed S] [--jobs J]

The chains are those of tests/pool/test_chain.py (k = 2..8 files of n = 0..6
variables, now and then up to 50, with their stops: malformed numbers,
values beyond the six-byte real, sizes of 0, variables without spread,
totals beyond 65535), and besides them files that end too soon: cut short,
ended early by an empty line, or by a Ctrl-Z.  Each chain runs three ways:
  - as BimixD runs in a fresh folder ("BimixD n f1 f2 t.txt", then
    "BimixD n t.txt fj t.txt y"), up to the first step that stops;
  - through one bimix_chain, each file added as bytes under its name;
  - as the loop r = pool_pair(read(f1), read(f2)); r = pool_pair(r, read(f3));
    ... with each file read on its own.
  - with --module (the folder the Python package bimix is imported from) and
    --bin-pool, also as bimix-pool --chain and, for n of 1 or more (a
    sample of the module is a total that reads back), as bimix.chain(...)
    and as functools.reduce(bimix.pool_pair, map(bimix.read, ...)), which
    are held to the same rules.
The chain object must give BimixD's bytes, or its stop at the same step: the
same run-time error number, or the short file its message names.  The loop
must give the same bytes, and stop at the same step; where it stops with
another of that step's failures (it reads each file alone, so a failure of
one input can come before the one the run's lock step meets first), it is
counted as a difference of the lock-step order.  (A chain of n = 0 has no
loop: a pair has at least one variable, since those totals do not read back.)
Prints "N passed, M failed" and exits 1 on any failure.
"""

import argparse
import collections
import concurrent.futures
import ctypes
import functools
import io
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "pool"))

from pool_runs import file_names  # noqa: E402
from test_chain import make_chain  # noqa: E402

STOP = re.compile(rb"Runtime error (\d{3})")
SHORT = re.compile(rb"Not enough elements in '([^']*)' found!")

OK, BAD_NUMBER, NOT_ENOUGH, FILE, ARITHMETIC = 0, 1, 2, 3, 4


class Error(ctypes.Structure):
    _fields_ = [("kind", ctypes.c_int), ("number", ctypes.c_int), ("operation", ctypes.c_int),
                ("ending", ctypes.c_int), ("file", ctypes.c_char * 4096), ("sample", ctypes.c_uint64),
                ("variables", ctypes.c_int), ("element", ctypes.c_uint64), ("offset", ctypes.c_uint64),
                ("line", ctypes.c_uint64), ("column", ctypes.c_uint64), ("variable", ctypes.c_int),
                ("expected", ctypes.c_int), ("token", ctypes.c_char * 65), ("detail", ctypes.c_char * 256),
                ("leftover", ctypes.c_int), ("leftover_path", ctypes.c_char * 4096)]


class Library:
    """The calls of libbimix that the chains use."""

    def __init__(self, path):
        lib = ctypes.CDLL(path)
        p, e = ctypes.c_void_p, ctypes.POINTER(Error)
        lib.bimix_chain_new.restype = p
        lib.bimix_chain_new.argtypes = [ctypes.c_int]
        lib.bimix_chain_free.argtypes = [p]
        lib.bimix_chain_add_bytes.argtypes = [p, ctypes.c_char_p, ctypes.c_size_t, ctypes.c_char_p, e]
        lib.bimix_chain_steps.restype = ctypes.c_uint64
        lib.bimix_chain_steps.argtypes = [p]
        lib.bimix_chain_format.argtypes = [p, ctypes.POINTER(ctypes.c_char_p), ctypes.POINTER(ctypes.c_size_t), e]
        lib.bimix_stats_read_bytes.restype = p
        lib.bimix_stats_read_bytes.argtypes = [ctypes.c_char_p, ctypes.c_size_t, ctypes.c_char_p, ctypes.c_int, p, e]
        lib.bimix_stats_pool_pair.restype = p
        lib.bimix_stats_pool_pair.argtypes = [p, p, e]
        lib.bimix_stats_free.argtypes = [p]
        lib.bimix_stats_format_bimixd.argtypes = [p, ctypes.c_char_p, ctypes.c_size_t,
                                                  ctypes.POINTER(ctypes.c_size_t), e]
        lib.bimix_error_text.restype = ctypes.c_size_t
        lib.bimix_error_text.argtypes = [e, ctypes.c_char_p, ctypes.c_size_t]
        self.lib = lib

    def text(self, error):
        out = ctypes.create_string_buffer(8192)
        self.lib.bimix_error_text(ctypes.byref(error), out, len(out))
        return out.value.decode("latin-1")

    def chain(self, n, names, files):
        """The chain object's outcome: ("ok", bytes) or (step, error)."""
        lib = self.lib
        chain = lib.bimix_chain_new(n)
        try:
            error = Error()
            for name, data in zip(names, files):
                if lib.bimix_chain_add_bytes(chain, data, len(data), name.encode(), ctypes.byref(error)) != OK:
                    return lib.bimix_chain_steps(chain) + 1, error
            text, length = ctypes.c_char_p(), ctypes.c_size_t()
            if lib.bimix_chain_format(chain, ctypes.byref(text), ctypes.byref(length), ctypes.byref(error)) != OK:
                return lib.bimix_chain_steps(chain) + 1, error
            return "ok", ctypes.string_at(text, length.value)
        finally:
            lib.bimix_chain_free(chain)

    def loop(self, n, names, files):
        """The loop of pairs' outcome: ("ok", bytes) or (step, error)."""
        lib = self.lib
        held = []
        try:
            error = Error()
            total = None
            for index, (name, data) in enumerate(zip(names, files)):
                step = max(index, 1)
                sample = lib.bimix_stats_read_bytes(data, len(data), name.encode(), n, None, ctypes.byref(error))
                if not sample:
                    return step, error
                held.append(sample)
                if total is None:
                    total = sample
                    continue
                total = lib.bimix_stats_pool_pair(total, sample, ctypes.byref(error))
                if not total:
                    return step, error
                held.append(total)
            out = ctypes.create_string_buffer(1 << 17)
            length = ctypes.c_size_t()
            if lib.bimix_stats_format_bimixd(total, out, len(out), ctypes.byref(length), ctypes.byref(error)) != OK:
                return len(files) - 1, error
            return "ok", out.raw[:length.value]
        finally:
            for sample in held:
                lib.bimix_stats_free(sample)


class Module:
    """The Python module's chain and its reduce of pairs."""

    def __init__(self, folder):
        sys.path.insert(0, folder)
        import bimix
        self.bimix = bimix

    def stop(self, error):
        """An exception as stop_of gives a library error."""
        bimix = self.bimix
        if isinstance(error, bimix.NotEnoughElementsError):
            return ("short", error.file or "t.txt")
        if isinstance(error, bimix.BadNumberError):
            return ("stop", 106)
        if isinstance(error, (bimix.ArithmeticFault, bimix.FileError)):
            return ("stop", error.number)
        return ("other", type(error).__name__)

    def chain(self, n, names, files):
        bimix = self.bimix
        try:
            total = bimix.chain([_Named(data, name) for name, data in zip(names, files)], n)
            return "ok", bimix.format(total)
        except bimix.Error as error:
            return max(error.sample - 1, 1), error

    def reduce(self, n, names, files):
        bimix = self.bimix
        at = [1]

        def reads():
            for index, (name, data) in enumerate(zip(names, files)):
                at[0] = max(index, 1)
                yield bimix.read(content=data, name=name, n=n)
        try:
            return "ok", bimix.format(functools.reduce(bimix.pool_pair, reads()))
        except bimix.Error as error:
            return at[0], error


class _Named(io.BytesIO):
    """A file's bytes under its name, as a binary file object."""

    def __init__(self, data, name):
        super().__init__(data)
        self.name = name


def run_pool_chain(n, names, files):
    """bimix-pool --chain: ("ok", bytes) or ("failed", stderr)."""
    folder = tempfile.mkdtemp(prefix="bimix-chain-pool-")
    try:
        for name, data in zip(names, files):
            with open(os.path.join(folder, name), "wb") as f:
                f.write(data)
        proc = subprocess.run([Context.pool, "--chain", "-n", str(n)] + list(names), cwd=folder,
                              stdin=subprocess.DEVNULL, capture_output=True, timeout=60)
        return ("ok", proc.stdout) if proc.returncode == 0 else ("failed", proc.stderr)
    finally:
        shutil.rmtree(folder, ignore_errors=True)


class Context:
    library = None
    bimixd = None
    module = None
    pool = None


def stop_of(error):
    """What BimixD shows for a library error: a stop number, or the name of
    the file its short-file message names (the total between the steps is
    t.txt)."""
    if error.kind == NOT_ENOUGH:
        return ("short", error.file.decode("latin-1") or "t.txt")
    if error.kind == BAD_NUMBER:
        return ("stop", 106)
    if error.kind in (ARITHMETIC, FILE):
        return ("stop", error.number)
    return ("other", error.kind)


def shorten(rng, data):
    """A file that ends too soon: cut, ended by an empty line, or by Ctrl-Z."""
    way = rng.randrange(3)
    if way == 0:
        return data[:rng.randrange(len(data) + 1)]
    breaks = [m.end() for m in re.finditer(rb"[^\s]\r\n?", data)] or [len(data)]
    at = rng.choice(breaks) if way == 1 else rng.randrange(len(data) + 1)
    return data[:at] + (b"\r\n" if way == 1 else b"\x1a") + data[at:]


def make_case(seed):
    n, files, _ = make_chain(seed)
    rng = random.Random(seed * 7 + 1)
    if rng.random() < 0.2:
        f = rng.randrange(len(files))
        files[f] = shorten(rng, files[f])
    return n, files


def run_bimixd(n, names, files):
    """BimixD's chain: ("ok", bytes) or (step, ("stop", number) | ("short", name))."""
    folder = tempfile.mkdtemp(prefix="bimix-chain-api-")
    try:
        for name, data in zip(names, files):
            with open(os.path.join(folder, name), "wb") as f:
                f.write(data)
        for step in range(1, len(files)):
            args = [str(n), names[0], names[1], "t.txt"] if step == 1 else [str(n), "t.txt", names[step], "t.txt", "y"]
            proc = subprocess.run([Context.bimixd] + args, cwd=folder, stdin=subprocess.DEVNULL,
                                  stdout=subprocess.PIPE, stderr=subprocess.PIPE, start_new_session=True,
                                  timeout=60)
            stop = STOP.search(proc.stdout)
            if stop:
                return step, ("stop", int(stop.group(1)))
            short = SHORT.search(proc.stderr)
            if short:
                return step, ("short", short.group(1).decode("latin-1"))
            if proc.returncode != 0:
                return step, ("exit", proc.returncode)
        with open(os.path.join(folder, "t.txt"), "rb") as f:
            return "ok", f.read()
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def case(seed):
    n, files = make_case(seed)
    names = file_names(len(files))
    label = "chain seed %d (k %d, n %d)" % (seed, len(files), n)
    reference = run_bimixd(n, names, files)
    library = Context.library
    problems = []
    kind = "written" if reference[0] == "ok" else "%s at step %d" % (reference[1][0], reference[0])
    ways = [("chain", library.chain(n, names, files))]
    # A pair has 1 to 50 variables: the total of n = 0 does not read back.
    if n >= 1:
        ways.append(("loop", library.loop(n, names, files)))
    if Context.module is not None:
        module = Context.module
        # A sample of the module is a total that reads back: n = 0 has none.
        if n >= 1:
            ways.append(("bimix.chain", module.chain(n, names, files)))
            ways.append(("reduce of bimix.pool_pair", module.reduce(n, names, files)))
        pooled = run_pool_chain(n, names, files)
        if (pooled[0] == "ok") != (reference[0] == "ok") or (pooled[0] == "ok" and pooled[1] != reference[1]):
            problems.append("bimix-pool --chain: %r; BimixD: %r" % (pooled[1][:200], reference[1][:200]))
    for way, outcome in ways:
        if reference[0] == "ok":
            if outcome[0] != "ok":
                error = outcome[1]
                problems.append("%s stopped at step %d: %s; BimixD wrote its total" %
                                (way, outcome[0], library.text(error) if isinstance(error, Error) else error))
            elif outcome[1] != reference[1]:
                problems.append("%s: other bytes\n      got      %r\n      expected %r" %
                                (way, outcome[1], reference[1]))
            continue
        if outcome[0] == "ok":
            problems.append("%s wrote its total; BimixD stopped at step %d with %r" % (way, reference[0], reference[1]))
            continue
        step, error = outcome
        python = not isinstance(error, Error)
        stop = Context.module.stop(error) if python else stop_of(error)
        same = step == reference[0] and stop == reference[1]
        if same:
            continue
        loop = way in ("loop", "reduce of bimix.pool_pair")
        if loop and step == reference[0] and stop[0] in ("stop", "short"):
            if not kind.endswith("another order"):
                kind += ", the loop in another order"
            continue
        problems.append("%s stopped at step %d: %s; BimixD at step %d with %r" %
                        (way, step, str(error) if python else library.text(error), reference[0], reference[1]))
    return label, kind, problems


def init_worker(library, bimixd, module, pool):
    Context.library = Library(library)
    Context.bimixd = bimixd
    Context.module = Module(module) if module else None
    Context.pool = pool


def call(seed):
    try:
        return case(seed)
    except Exception as e:  # a fault of the test itself is a failure too
        return "chain seed %d" % seed, "test error", ["test error: %r" % e]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--library", required=True)
    parser.add_argument("--bin-bimixd", required=True)
    parser.add_argument("--module", help="the folder of the Python package bimix, to test it too")
    parser.add_argument("--bin-pool", help="bimix-pool, whose --chain is compared too (with --module)")
    parser.add_argument("--chains", type=int, default=1000)
    parser.add_argument("--seed", type=int, default=23)
    parser.add_argument("--jobs", type=int, default=min(8, os.cpu_count() or 1))
    options = parser.parse_args()
    seeds = list(range(options.seed * 1000003, options.seed * 1000003 + options.chains))
    passed = failed = 0
    kinds = collections.Counter()
    with concurrent.futures.ProcessPoolExecutor(
            options.jobs, initializer=init_worker,
            initargs=(os.path.abspath(options.library), os.path.abspath(options.bin_bimixd),
                      options.module and os.path.abspath(options.module),
                      options.bin_pool and os.path.abspath(options.bin_pool))) as pool:
        for label, kind, problems in pool.map(call, seeds, chunksize=8):
            kinds[re.sub(r"step \d+", "step N", kind)] += 1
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
