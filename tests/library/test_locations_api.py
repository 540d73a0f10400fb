#!/usr/bin/env python3
"""The C library places each fault of the table of locations that every
face is held to (tests/fixtures/locations/cases.json) as the table says:
through ctypes over the shared library, for a sample read
(bimix_stats_read_bytes) and for a sample added to an exact pool
(bimix_pool_add_bytes), and bimix_locate gives the same line and column for
the error's offset.

    python3 tests/library/test_locations_api.py --library PATH CASES.json

Prints "N passed, M failed" and exits 1 on any failure.
"""

import argparse
import ctypes
import json
import sys

from test_chain_api import Error

KINDS = {"bad_number": 1, "not_enough": 2}
INFER = -1


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--library", required=True)
    parser.add_argument("cases")
    args = parser.parse_args()
    lib = ctypes.CDLL(args.library)
    p, e, u64 = ctypes.c_void_p, ctypes.POINTER(Error), ctypes.c_uint64
    lib.bimix_stats_read_bytes.restype = p
    lib.bimix_stats_read_bytes.argtypes = [ctypes.c_char_p, ctypes.c_size_t, ctypes.c_char_p, ctypes.c_int, p, e]
    lib.bimix_stats_free.argtypes = [p]
    lib.bimix_pool_new.restype = p
    lib.bimix_pool_new.argtypes = [ctypes.c_int]
    lib.bimix_pool_free.argtypes = [p]
    lib.bimix_pool_add_bytes.argtypes = [p, ctypes.c_char_p, ctypes.c_size_t, ctypes.c_char_p, e]
    lib.bimix_locate.argtypes = [ctypes.c_char_p, ctypes.c_size_t, u64, ctypes.POINTER(u64), ctypes.POINTER(u64)]

    passed, failures = 0, []
    for case in json.load(open(args.cases)):
        data = case["content"].encode("latin-1")
        n = INFER if case["n"] is None else case["n"]
        want = (KINDS[case["kind"]], case["element"], case["offset"], case["line"], case["column"])
        outcomes = {}
        error = Error()
        stats = lib.bimix_stats_read_bytes(data, len(data), b"case.txt", n, None, ctypes.byref(error))
        if stats:
            lib.bimix_stats_free(stats)
        outcomes["read"] = (error.kind, error.element, error.offset, error.line, error.column) if not stats else None
        pool = lib.bimix_pool_new(n)
        error = Error()
        lib.bimix_pool_add_bytes(pool, data, len(data), b"case.txt", ctypes.byref(error))
        lib.bimix_pool_free(pool)
        outcomes["pool"] = (error.kind, error.element, error.offset, error.line, error.column)
        line, column = u64(), u64()
        lib.bimix_locate(data, len(data), case["offset"], ctypes.byref(line), ctypes.byref(column))
        outcomes["locate"] = (want[0], want[1], want[2], line.value, column.value)
        wrong = {face: got for face, got in outcomes.items() if got != want}
        if wrong:
            failures.append("%s: want %s, got %s" % (case["name"], want, wrong))
        else:
            passed += 1
    for failure in failures:
        print(failure)
    print("%d passed, %d failed" % (passed, len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
