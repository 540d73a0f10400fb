#!/usr/bin/env python3
"""bimix.dask.summarize of one CSV file on a distributed.LocalCluster of 1
worker process and of 4, side by side: the median of each over some runs,
the ratio, and whether the three results (1 worker, 4 workers,
bimix-summarize of the whole file) are the same bytes.  The cluster is up
before the clock starts; each run reads the file with dd.read_csv(dtype=str)
in blocks of 64 MB and summarises every partition on a worker.

    python3 bench/summarize_dask.py FILE BIMIX-SUMMARIZE [RUNS]

PYTHONPATH names the build's python folder.  The workers start by spawn and
import this file again, so the work stays behind __main__.
"""

import os
import statistics
import subprocess
import sys
import time


def timed(frame_of, runs):
    import bimix
    import bimix.dask

    times, text = [], None
    for _ in range(runs):
        start = time.perf_counter()
        sample = bimix.dask.summarize(frame_of())
        times.append(time.perf_counter() - start)
        text = bimix.format(sample)
    return statistics.median(times), text


def main():
    path, program = sys.argv[1], sys.argv[2]
    runs = int(sys.argv[3]) if len(sys.argv) > 3 else 3
    import dask.dataframe as dd
    import distributed

    cores = len(os.sched_getaffinity(0)) if hasattr(os, "sched_getaffinity") else os.cpu_count()
    print("processors: %d; the file: %.1f MB" % (cores, os.path.getsize(path) / 1e6))

    def frame_of():
        return dd.read_csv(path, dtype=str, keep_default_na=False, blocksize=64 * 2 ** 20)

    medians, texts = {}, {}
    for workers in (1, 4):
        with distributed.LocalCluster(n_workers=workers, threads_per_worker=1, processes=True,
                                      dashboard_address=None) as cluster, distributed.Client(cluster):
            medians[workers], texts[workers] = timed(frame_of, runs)
    whole = subprocess.run([program, "-q", path], check=True, capture_output=True).stdout
    print("%-36s %10s" % ("", "median s"))
    for workers in (1, 4):
        print("%-36s %10.2f" % ("bimix.dask.summarize, %d worker%s" % (workers, "s" if workers > 1 else ""),
                                medians[workers]))
    same = texts[1] == texts[4] == whole
    print("the same bytes from 1 worker, 4 workers and bimix-summarize: %s" % ("yes" if same else "NO"))
    ratio = medians[1] / medians[4]
    print("goal: 4 workers at least 2.5 times as fast as 1: %.2f, %s" % (ratio, "met" if ratio >= 2.5 else "NOT met"))
    return 0 if same else 1


if __name__ == "__main__":
    sys.exit(main())
