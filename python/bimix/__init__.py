"""Read, pool and write sample statistics files with the bimix programs' own
rules and bits.

A sample statistics file holds, for n variables, the n means, the n sample
standard deviations (divisor N - 1), the n x n correlations line by line and
the sample size.  Each is a SampleStats here, a value held exactly:

    import bimix
    a = bimix.read("first.txt")              # n from the file: (n + 1)^2 elements
    b = bimix.read("second.txt")
    a.means, a.corr                          # numpy float64 arrays, read-only
    a.exact_means                            # decimal.Decimal, the texts' exact values
    totals = bimix.pool_pair(a, b)           # one BimixD run: its very bits
    bimix.write("total.txt", totals)         # written as BimixD writes its output
    exact = bimix.pool(["a.txt", "b.txt", "c.txt"], decimals=12)  # bimix-pool's result
    exact.to_frame(["height", "weight", "age"])                   # a pandas DataFrame

The calls: read, pool_pair, chain, pool, check, format, write; SampleStats
builds a sample from numbers (and from and to pandas).  From raw data:
summarize (a numpy array or a pandas DataFrame, per group with by=),
Summary (the exact accumulator of rows: update, merge, pickle), and
bimix.dask.summarize for a Dask DataFrame on a cluster.  Errors are
subclasses of bimix.Error and of the Python exception that means the same
(ValueError, OSError's subclasses by errno, ArithmeticError), with the
library's one-line message.  help(bimix.read) and the others show examples;
`python3 -m bimix --help` is a small command line.
"""

from . import _bimix
from ._errors import (ArgumentError, ArithmeticFault, BadCountError, BadNumberError, BadSizeError, BadStateError,
                      BadTableError, BadValueError, BimixWarning, Error, FileBrokenPipe, FileError, FileExists,
                      FileIsAFolder, FileNotAFolder, FileNotFound, FilePermissionError, FileTimedOut, FileWouldBlock,
                      InternalError, MismatchError, NoSpreadError, NotEnoughElementsError, OutOfMemory)
from ._pooling import Finding, chain, check, pool, pool_pair
from ._reading import read
from ._stats import SampleStats
from ._summaries import Summary, summarize
from ._writing import format, write

__version__ = _bimix.version()

# The most variables of a pair or chain (BimixD's), and of a pool.
MAX_VARIABLES = _bimix.MAX_VARIABLES
MAX_POOL_VARIABLES = _bimix.MAX_POOL_VARIABLES

# Without format, which would hide the built-in format on import *.
__all__ = [
    "SampleStats", "Finding", "read", "pool_pair", "chain", "pool", "check", "write",
    "Error", "BadNumberError", "NotEnoughElementsError", "BadCountError", "FileError", "FileNotFound",
    "FileExists", "FilePermissionError", "FileIsAFolder", "FileNotAFolder", "FileBrokenPipe", "FileWouldBlock",
    "FileTimedOut", "ArithmeticFault", "NoSpreadError", "BadSizeError", "ArgumentError", "MismatchError",
    "OutOfMemory", "InternalError", "BimixWarning", "MAX_VARIABLES", "MAX_POOL_VARIABLES", "__version__",
    "Summary", "summarize", "BadValueError", "BadTableError", "BadStateError",
]


def __getattr__(name: str):  # bimix.dask, imported when it is first used
    if name == "dask":
        import importlib
        return importlib.import_module(".dask", __name__)
    raise AttributeError(f"module {__name__!r} has no attribute {name!r}")
