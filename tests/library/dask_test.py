"""bimix.dask.summarize on a distributed.LocalCluster of 4 worker processes
against bimix-summarize of the whole file on one machine, byte for byte.

A random table of decimal texts with groups (of one and two rows among
them), read by dd.read_csv(dtype=str) in small blocks so that its rows fall
into many partitions, some of them cut inside a group: the whole sample and
every group's file are the program's.  Float columns (dd.from_pandas) are
taken as their binary values: the same as bimix.Summary of the array.  A
missing value is an error unless drop_missing.

Usage: dask_test.py --bin build/bimix-summarize (PYTHONPATH names the
build's python folder).  The workers start by spawn and import this file
again, so the work stays behind __main__.
"""

import argparse
import csv
import os
import subprocess
import sys
import tempfile
import warnings

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "summarize"))


def check(condition, what):
    if not condition:
        raise AssertionError(what)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--bin", required=True)
    parser.add_argument("--seed", type=int, default=27)
    args = parser.parse_args()

    import dask.dataframe as dd
    import distributed
    import numpy as np
    import pandas as pd

    import bimix
    import bimix.dask
    import summary_model

    warnings.simplefilter("ignore", bimix.BimixWarning)  # the groups of one row
    table = summary_model.Table(args.seed, rows=3000, groups=5)
    with tempfile.TemporaryDirectory() as folder, \
            distributed.LocalCluster(n_workers=4, threads_per_worker=1, processes=True,
                                     dashboard_address=None) as cluster, \
            distributed.Client(cluster):
        path = os.path.join(folder, "rows.csv")
        # Dask cuts blocks at line ends, so no quoted field here holds one.
        with open(path, "w", newline="") as f:
            writer = csv.writer(f)
            writer.writerow(table.names + ["group", "note"])
            for texts, group in zip(table.texts, table.groups):
                writer.writerow(texts + [group, "a, \"quoted\" note"])
        frame = dd.read_csv(path, dtype=str, keep_default_na=False, blocksize=40000)
        check(frame.npartitions >= 4, f"{frame.npartitions} partitions")

        whole = subprocess.run([args.bin, "-q", path], check=True, capture_output=True).stdout
        check(bimix.format(bimix.dask.summarize(frame.drop(columns="group"))) == whole, "the whole sample")

        out = os.path.join(folder, "out")
        os.mkdir(out)
        subprocess.run([args.bin, "-q", "--by", "group", "--out-dir", out, path], check=True)
        groups = bimix.dask.summarize(frame, by="group", columns=table.names, decimals=10)
        check(list(groups) == sorted(set(table.groups)), f"the groups {list(groups)}")
        for key, sample in groups.items():
            with open(os.path.join(out, f"{key}.txt"), "rb") as f:
                check(bimix.format(sample, 10) == f.read(), f"group {key}")

        rng = np.random.default_rng(args.seed)
        values = rng.normal(1e5, 3.0, size=(5000, 3))
        floats = dd.from_pandas(pd.DataFrame(values, columns=["a", "b", "c"]), npartitions=7)
        expected = bimix.Summary(3).update(values).text(16).encode()
        check(bimix.format(bimix.dask.summarize(floats, decimals=16), 16) == expected, "the float columns")

        values[4321, 1] = np.nan
        holed = dd.from_pandas(pd.DataFrame(values, columns=["a", "b", "c"]), npartitions=7)
        try:
            bimix.dask.summarize(holed)
            raise AssertionError("a missing value was summed")
        except bimix.BadValueError as error:
            check((error.row, error.problem, error.name) == (4322, "missing", "b"), str(error))
            check(str(error).startswith("row 4322, variable 2 'b'"), str(error))
        with warnings.catch_warnings(record=True) as caught:
            warnings.simplefilter("always", bimix.BimixWarning)
            sample = bimix.dask.summarize(holed, drop_missing=True)
        check(sample.size == 4999, f"size {sample.size}")
        check(any("1 row with a missing value was left out" in str(w.message) for w in caught), "the warning")
    print("bimix.dask on 4 worker processes: the bytes of bimix-summarize")


if __name__ == "__main__":
    main()
