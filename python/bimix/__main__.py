"""python3 -m bimix: a small command line on the module.

    python3 -m bimix read FILE [-n N]            the sample's values
    python3 -m bimix pool FILE... [-d DECIMALS] [-n N] [-o OUT]
    python3 -m bimix check FILE... [-n N]        impossible statistics

A FILE of "-" is standard input.  Errors are written as "bimix: MESSAGE"
to standard error, with exit code 1 (2 for a wrong command line)."""

from __future__ import annotations

import argparse
import os
import sys
from typing import List, Optional

from . import _reading, _pooling, _writing
from ._errors import Error


def _source(name: str):
    return sys.stdin.buffer if name == "-" else name


def _show(sample) -> str:
    lines = [f"n = {sample.n} variables, size {sample.size}"]
    width = max([len(str(v)) for v in sample.exact_means + sample.exact_sds] + [4])
    lines.append(f"{'':>10} {'mean':>{width}} {'sd (N - 1)':>{width}}")
    for i in range(sample.n):
        lines.append(f"{'variable ' + str(i + 1):>10} {str(sample.exact_means[i]):>{width}} "
                     f"{str(sample.exact_sds[i]):>{width}}")
    if sample.n:
        lines.append("correlations:")
        lines.extend("  " + " ".join(f"{str(v):>14}" for v in line) for line in sample.exact_corr)
    return "\n".join(lines) + "\n"


def main(argv: Optional[List[str]] = None) -> int:
    parser = argparse.ArgumentParser(prog="python3 -m bimix", description="Read, pool and check sample "
                                     "statistics files with the bimix library.")
    commands = parser.add_subparsers(dest="command", required=True)
    reading = commands.add_parser("read", help="show a sample's values, exactly")
    reading.add_argument("file")
    pooling = commands.add_parser("pool", help="pool samples exactly, as bimix-pool does")
    pooling.add_argument("files", nargs="+")
    pooling.add_argument("-d", "--decimals", type=int, default=10, help="decimals of the result (1..26, default 10)")
    pooling.add_argument("-o", "--output", help="write the result to this file (default: standard output)")
    checking = commands.add_parser("check", help="list statistics no sample can have")
    checking.add_argument("files", nargs="+")
    for command in (reading, pooling, checking):
        command.add_argument("-n", "--variables", type=int, default=None,
                             help="the number of variables (default: from the first file's element count)")
    options = parser.parse_args(argv)
    try:
        if options.command == "read":
            sys.stdout.write(_show(_reading.read(_source(options.file), options.variables)))
        elif options.command == "pool":
            result = _pooling.pool(map(_source, options.files), options.decimals, options.variables)
            _writing.write(options.output if options.output else sys.stdout.buffer, result)
        else:
            findings = _pooling.check(map(_source, options.files), options.variables)
            for finding in findings:
                print(finding)
            return 1 if findings else 0
    except (Error, ValueError, TypeError, OSError) as error:
        print(f"bimix: {error}", file=sys.stderr)
        return 1
    sys.stdout.flush()
    return 0


if __name__ == "__main__":
    try:
        sys.exit(main())
    except KeyboardInterrupt:
        sys.exit(130)
    except BrokenPipeError:
        os.dup2(os.open(os.devnull, os.O_WRONLY), sys.stdout.fileno())
        sys.exit(1)
