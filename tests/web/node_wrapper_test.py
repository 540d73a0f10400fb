#!/usr/bin/env python3
"""The WebAssembly core under Node (bimixd-node.js) against BimixD itself:
the same parameters, files and standard input in two fresh folders, both
without a terminal; the exit code, standard output (a stop report's location
aside), the console text on standard error and every file afterwards must be
the same.  The cases are the project's fixtures, the program's own stops
(count, names, question, short files, malformed numbers, faults) and seeded
random poolings (random_inputs.py).  The cases that the wrapper cannot do by
its nature are listed in node_apart.txt and expected as skipped.  With
--pool, bimix-pool-node.js against bimix-pool likewise: exact pools, chains,
its messages and exit codes.

    node_wrapper_test.py --bimixd build/BimixD --wrapper build-web/bimixd-node.js
        [--pool build/bimix-pool --pool-wrapper build-web/bimix-pool-node.js] [--node node] [--random 150]
"""
import argparse
import os
import random
import re
import shlex
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

HERE = Path(__file__).resolve().parent
FIXTURES = HERE.parent / "fixtures" / "e2e"
sys.path.insert(0, str(HERE))
import random_inputs  # noqa: E402

OPTIONS = argparse.Namespace()
LOCATION = re.compile(rb"(Runtime error \d{3} at )[0-9A-F]{4}:[0-9A-F]{4}\.")


def fixture(name):
    return (FIXTURES / name).read_bytes()


PAIR = {"a.txt": fixture("pair_first.txt"), "b.txt": fixture("pair_second.txt")}
VALID2 = b" 1.5 2\r\n 0.5 1\r\n 1 0.3\r\n 0.3 1\r\n 10\r\n"

# name: (parameters, files laid out before the run, standard input)
CASES = {
    "fixture-pair": (["2", "a.txt", "b.txt", "t.txt"], PAIR, b""),
    "fixture-wide": (["50", "a.txt", "b.txt", "t.txt"],
                     {"a.txt": fixture("wide_first.txt"), "b.txt": fixture("wide_second.txt")}, b""),
    "fixture-garbage": (["2", "a.txt", "g.bin", "t.txt"], {**PAIR, "g.bin": fixture("garbage.bin")}, b""),
    "to-standard-output": (["2", "a.txt", "b.txt", ""], PAIR, b""),
    "from-standard-input": (["2", "", "b.txt", "t.txt"], {"b.txt": PAIR["b.txt"]}, PAIR["a.txt"]),
    "count-not-a-number": (["2x", "a.txt", "b.txt", "t.txt"], PAIR, b""),
    "count-too-large": (["51", "a.txt", "b.txt", "t.txt"], PAIR, b""),
    "count-hexadecimal": (["$2", "a.txt", "b.txt", "t.txt"], PAIR, b""),
    "input-missing": (["2", "a.txt", "missing.txt", "t.txt"], PAIR, b""),
    "input-is-folder": (["2", "a.txt", "sub", "t.txt"], {**PAIR, "sub/x": b""}, b""),
    "overwrite-refused": (["2", "a.txt", "b.txt", "t.txt", "n"], {**PAIR, "t.txt": b"old"}, b""),
    "overwrite-accepted": (["2", "a.txt", "b.txt", "t.txt", "y"], {**PAIR, "t.txt": b"old"}, b""),
    "overwrite-answered-by-key": (["2", "a.txt", "b.txt", "t.txt"], {**PAIR, "t.txt": b"old"}, b"Y"),
    "overwrite-no-keys": (["2", "a.txt", "b.txt", "t.txt"], {**PAIR, "t.txt": b"old"}, b""),
    "output-is-first-input": (["2", "a.txt", "b.txt", "a.txt", "y"], PAIR, b""),
    "names-asked-from-keys": ([], PAIR, b"2\r\na.txt\r\nb.txt\r\nt.txt\r\n"),
    "short-file": (["3", "a.txt", "b.txt", "t.txt"], PAIR, b""),
    "empty-line-ends-data": (["2", "a.txt", "b.txt", "t.txt"],
                             {"a.txt": b" 1 2\r\n\r\n 1 1\r\n 1 0\r\n 0 1\r\n 5\r\n", "b.txt": VALID2}, b""),
    "malformed-number": (["2", "a.txt", "b.txt", "t.txt"], {"a.txt": VALID2.replace(b"0.3", b"0,3"), "b.txt": VALID2}, b""),
    "beyond-six-byte-real": (["2", "a.txt", "b.txt", "t.txt"], {"a.txt": VALID2.replace(b"1.5", b"1E39"), "b.txt": VALID2}, b""),
    "size-zero": (["2", "a.txt", "b.txt", "t.txt"], {"a.txt": VALID2.replace(b" 10\r", b" 0\r"), "b.txt": VALID2}, b""),
    "sizes-one-zero-variance": (["1", "a.txt", "a.txt", "t.txt"], {"a.txt": b" 3\r\n 1\r\n 1\r\n 1\r\n"}, b""),
    "total-wraps": (["2", "a.txt", "b.txt", "t.txt"],
                    {"a.txt": VALID2.replace(b" 10\r", b" 65535\r"), "b.txt": VALID2.replace(b" 10\r", b" 2\r")}, b""),
    "n-zero": (["0", "a.txt", "b.txt", "t.txt"], {"a.txt": b"5", "b.txt": b"7"}, b""),
    "to-full-device": (["2", "a.txt", "b.txt", "/dev/full", "y"], PAIR, b""),
    "output-in-missing-folder": (["2", "a.txt", "b.txt", "no/such/t.txt"], PAIR, b""),
    # Expected as skipped (node_apart.txt).
    "typed-count-at-terminal": None,
    "break-during-question": None,
    "output-through-link-in-sticky": None,
    "output-onto-hard-linked-file": None,
}


def apart():
    listed = {}
    for line in (HERE / "node_apart.txt").read_text().splitlines():
        if line.strip() and not line.startswith("#"):
            name, _, why = line.partition(" ")
            listed[name] = why.strip()
    return listed


def lay_out(folder, files):
    for name, data in files.items():
        path = Path(folder, name)
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_bytes(data)


def folder_content(folder):
    return {str(p.relative_to(folder)): p.read_bytes() for p in sorted(Path(folder).rglob("*")) if p.is_file()}


def run_in(command, args, files, keys):
    with tempfile.TemporaryDirectory() as folder:
        lay_out(folder, files)
        done = subprocess.run(command + args, cwd=folder, input=keys, capture_output=True,
                              start_new_session=True, timeout=60)
        # A stop report's location is the module's own (on standard output
        # from BimixD, in a message of bimix-pool's chain).
        return (done.returncode, LOCATION.sub(rb"\1....", done.stdout), LOCATION.sub(rb"\1....", done.stderr),
                folder_content(folder))


def compare(test, args, files, keys, program=None, wrapper=None):
    program, wrapper = program or OPTIONS.bimixd, wrapper or OPTIONS.wrapper
    native = run_in([program], args, files, keys)
    wrapped = run_in(OPTIONS.node + [wrapper], args, files, keys)
    # The console names the program by its own full file name.
    wrapped = (wrapped[0], wrapped[1], wrapped[2].replace(os.fsencode(wrapper), os.fsencode(program)), wrapped[3])
    for what, a, b in zip(("exit code", "standard output", "console", "files"), native, wrapped):
        test.assertEqual(a, b, f"{what} differs for {args!r}")


class NodeWrapperCases(unittest.TestCase):
    def test_apart_list_names_cases(self):
        for name in apart():
            self.assertIn(name, CASES)
            self.assertIsNone(CASES[name], f"{name} is listed apart but has a run")


def make_case(name, case):
    def test(self):
        if name in apart():
            self.skipTest(apart()[name])
        args, files, keys = case
        compare(self, args, files, keys)
    return test


for case_name, case_run in CASES.items():
    setattr(NodeWrapperCases, "test_" + case_name.replace("-", "_"), make_case(case_name, case_run))


class NodeWrapperRandom(unittest.TestCase):
    def test_random_poolings(self):
        rng = random.Random(20)
        for k in range(OPTIONS.random):
            n, files = random_inputs.pool_case(rng)
            names = [f"s{i}.txt" for i in range(2)]
            with self.subTest(case=k):
                compare(self, [str(n), names[0], names[1], "t.txt"], dict(zip(names, files[:2])), b"")


# bimix-pool's cases: (parameters, files, standard input).
POOL_CASES = {
    "exact-pair": (["a.txt", "b.txt"], PAIR, b""),
    "exact-to-file-with-decimals": (["-d", "14", "-o", "t.txt", "a.txt", "b.txt", "a.txt"], PAIR, b""),
    "from-standard-input": (["-n", "2", "a.txt", "-"], PAIR, PAIR["b.txt"]),
    "chain": (["--chain", "a.txt", "b.txt", "a.txt"], PAIR, b""),
    "chain-stops": (["--chain", "-n", "2", "a.txt", "bad.txt"], {**PAIR, "bad.txt": VALID2.replace(b"0.3", b"0,3")}, b""),
    "a-bad-number": (["a.txt", "bad.txt"], {**PAIR, "bad.txt": VALID2.replace(b"0.3", b"0,3")}, b""),
    "a-missing-file": (["a.txt", "missing.txt"], PAIR, b""),
    "check": (["--check", "c.txt"], {"c.txt": VALID2.replace(b"0.3 1\r", b"0.3 2\r")}, b""),
    "usage-error": (["-n", "x", "a.txt"], PAIR, b""),
    "help": (["--help"], {}, b""),
}


def make_pool_case(case):
    def test(self):
        if not OPTIONS.pool:
            self.skipTest("no --pool")
        args, files, keys = case
        compare(self, args, files, keys, OPTIONS.pool, OPTIONS.pool_wrapper)
    return test


class PoolWrapperCases(unittest.TestCase):
    pass


for case_name, case_run in POOL_CASES.items():
    setattr(PoolWrapperCases, "test_" + case_name.replace("-", "_"), make_pool_case(case_run))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--bimixd", required=True)
    parser.add_argument("--wrapper", required=True)
    parser.add_argument("--node", default="node", help="the Node command (split like a shell)")
    parser.add_argument("--pool", default=None, help="bimix-pool, to compare bimix-pool-node.js with")
    parser.add_argument("--pool-wrapper", default=None)
    parser.add_argument("--random", type=int, default=150)
    args, rest = parser.parse_known_args()
    OPTIONS.bimixd = os.path.realpath(args.bimixd)
    OPTIONS.wrapper = os.path.realpath(args.wrapper)
    OPTIONS.pool = args.pool and os.path.realpath(args.pool)
    OPTIONS.pool_wrapper = args.pool_wrapper and os.path.realpath(args.pool_wrapper)
    OPTIONS.node = shlex.split(args.node)
    OPTIONS.random = args.random
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=1)


if __name__ == "__main__":
    main()
