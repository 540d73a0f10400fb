#!/usr/bin/env python3
"""Pools every sample statistics file of a folder exactly (as bimix-pool does)
and shows the pooled means, standard deviations and correlations, as a pandas
table where pandas is installed.

    examples/pool_folder.py FOLDER [DECIMALS]
"""
import os
import sys

import bimix


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit(__doc__)
    folder = sys.argv[1]
    decimals = int(sys.argv[2]) if len(sys.argv) == 3 else 10
    names = sorted(os.path.join(folder, name) for name in os.listdir(folder) if name.endswith(".txt"))
    try:
        pooled = bimix.pool(names, decimals=decimals)
    except bimix.Error as error:
        sys.exit(f"pool_folder: {error}")
    variables = [f"x{i + 1}" for i in range(pooled.n)]
    print(f"{len(names)} samples, {pooled.n} variables, total size {pooled.size}")
    try:
        import pandas
    except ImportError:
        pandas = None
    if pandas is not None:
        print(pooled.to_frame(variables).to_string())
    else:
        print("mean", *pooled.exact_means)
        print("sd  ", *pooled.exact_sds)
        for name, line in zip(variables, pooled.exact_corr):
            print(name.ljust(4), *line)


if __name__ == "__main__":
    main()
