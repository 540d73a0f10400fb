#!/usr/bin/env bash
# Part 5 of scripts/bench: bimix-pool at scale on all cores.  Writes
# k = 10,000 made-up files of n = 50 (bench/pool_samples.py) into WORK and
# times, side by side in one hyperfine run: bimix-pool on them with -j 1
# and with its default (every processor), the numpy script on the same
# files, and bimix-pool on k = 100,000 files (the 10,000 named ten times in
# a --files-from list, so that they are read from the page cache as the
# others are).  Checks first that every -j gives the same bytes.  Prints
# the processors it had and each figure per core.
#   usage: bench/pool_scale.sh BIMIX_POOL WORK [RUNS]
set -euo pipefail
program=$1
work=$2
runs=${3:-5}
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$work/scale"
if [ ! -f "$work/scale/f10000.txt" ]; then python3 "$here/pool_samples.py" "$work/scale" 10000 50; fi
(cd "$work" && ls scale/f*.txt) >"$work/list-10000.txt"
for k in 1 2 3 4 5 6 7 8 9 10; do cat "$work/list-10000.txt"; done >"$work/list-100000.txt"
numpy_python=python3
if ! python3 -c 'import numpy' 2>/dev/null; then numpy_python=/usr/bin/python3; fi
cores=$(nproc)
cd "$work"
"$program" -q -n 50 -j 1 --files-from list-10000.txt -o scale-j1.txt
for jobs in 2 8 "$cores"; do
  "$program" -q -n 50 -j "$jobs" --files-from list-10000.txt -o scale-j.txt
  cmp -s scale-j1.txt scale-j.txt || { echo "pool_scale: -j $jobs wrote other bytes than -j 1" >&2; exit 1; }
done
"$numpy_python" "$here/pool_numpy.py" 50 @list-10000.txt >scale-numpy.txt
hyperfine -N --style none --warmup 1 --runs "$runs" --export-csv scale.csv \
  -n "bimix-pool -j 1, 10,000 files" "$program -q -n 50 -j 1 --files-from list-10000.txt -o scale-out.txt" \
  -n "bimix-pool, 10,000 files" "$program -q -n 50 --files-from list-10000.txt -o scale-out.txt" \
  -n "numpy, 10,000 files" "$numpy_python $here/pool_numpy.py 50 @list-10000.txt" \
  -n "bimix-pool, 100,000 files" "$program -q -n 50 --files-from list-100000.txt -o scale-out.txt" \
  >/dev/null 2>scale.log || { cat scale.log >&2; exit 1; }
python3 - scale.csv "$cores" <<'REPORT'
import csv, sys
rows = [(row["command"], float(row["median"])) for row in csv.DictReader(open(sys.argv[1]))]
cores = int(sys.argv[2])
one, pool, numpy, large = (s for _, s in rows)
print("processors: %d" % cores)
print("%-32s %10s %12s %10s" % ("", "median s", "x numpy", "s x cores"))
for name, s in rows:
    print("%-32s %10.3f %12.3f %10.3f" % (name, s, s / numpy, s * (1 if "-j 1" in name or "numpy" in name else cores)))
print("goal: 10,000 files within 0.1 x numpy with 8 cores: %.3f x%s" %
      (pool / numpy, "" if cores >= 8 else " (fewer than 8 processors here)"))
print("goal: 100,000 files under 2 s with 8 cores: %.2f s%s" %
      (large, "" if cores >= 8 else ", %.2f s per core" % (large * cores / 8)))
REPORT
