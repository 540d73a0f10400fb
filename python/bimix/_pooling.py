"""The poolings: pool_pair (one BimixD run), chain (the chain of BimixD runs,
bimix-pool --chain), pool (bimix-pool's exact pooling of any number of
samples) and check (bimix-pool --check)."""

from __future__ import annotations

import os
from typing import Any, Iterable, List, NamedTuple, Optional

from . import _bimix
from ._errors import error_of, warn_of
from ._sources import Source, decimals_of, source_of, variables_of
from ._stats import SampleStats

_WARNING, _IMPOSSIBLE = 1, 2


def pool_pair(first: SampleStats, second: SampleStats) -> SampleStats:
    """Two samples pooled exactly as one BimixD run pools them (its six-byte
    reals and 80-bit arithmetic, the same bits on every build).  The result
    is the totals as that run writes them, read back: format(result) is the
    run's very bytes, and pooling results in turn is the chain of BimixD runs,

        functools.reduce(bimix.pool_pair, map(bimix.read, paths))

    (each file read whole, where the runs read two files in lock step: for
    the stop that a chain of runs meets first use bimix.chain).  Stops of
    the arithmetic raise ArithmeticFault (200, 205, 207, 215).

    >>> import bimix
    >>> a = bimix.SampleStats([1.5], [0.5], [[1]], 10)
    >>> bimix.pool_pair(a, a).size
    20
    """
    for parameter, sample in (("first", first), ("second", second)):
        if not isinstance(sample, SampleStats):
            raise TypeError(f"{parameter} must be a SampleStats (bimix.read gives one), not {type(sample).__name__}")
    try:
        return SampleStats._of(_bimix.pool_pair(first._handle, second._handle))
    except _bimix.LibraryError as failure:
        raise error_of(failure) from None


def _samples(samples: Any) -> Iterable[Any]:
    if isinstance(samples, (str, bytes, os.PathLike, SampleStats, memoryview, bytearray)):
        raise TypeError(f"samples must be an iterable of samples, not a {type(samples).__name__}: "
                        f"give [sample] for one")
    try:
        return iter(samples)
    except TypeError:
        raise TypeError(f"samples must be an iterable of samples, not {type(samples).__name__}") from None


def _add(target: Any, src: Source, notes: list) -> None:
    if src.kind == "path":
        target.add_path(src.path, notes)
    elif src.kind == "content":
        target.add_bytes(src.content, src.name, notes)
    else:
        target.add_stats(src.stats._handle, notes)


def pool(samples: Iterable[Any], decimals: int = 10, n: Optional[int] = None,
         statistics: str = "joined") -> SampleStats:
    """Any number of samples pooled exactly, as bimix-pool pools them: every
    written digit correct, each value rounded once to `decimals` decimals
    (1..26).  The result is a sample again, as its written text is read back:
    format(result) is bimix-pool's bytes, and it pools again as written.

    samples     an iterable of paths, content or SampleStats (see read), taken
                one at a time (memory independent of their number)
    n           the number of variables, 0 to 500; None: the first sample's
                own (a SampleStats's n, or a file's element count)
    statistics  "joined": the joined sample's statistics (standard
                deviations with divisor N - 1); "within": the pooled
                within-group statistics, as bimix-pool --within gives them
                (the joined means, the standard deviations
                sqrt(sum (N_f - 1) s_f^2 / (N - k)) and the correlations of
                the pooled within-group covariance matrix)

    A total sample size beyond 65535 gives a BimixWarning (BimixD counts sizes
    in 16 bits).  An error names the failing sample (error.index).

    >>> import bimix
    >>> result = bimix.pool(["examples/sample1.txt", "examples/sample2.txt"], decimals=4)
    >>> result.size, result.exact_means[2]
    (75, Decimal('41.2'))
    """
    decimals = decimals_of(decimals)
    if statistics not in ("joined", "within"):
        raise ValueError(f"statistics must be 'joined' or 'within', not {statistics!r}")
    exact = _bimix.Pool(variables_of(n, _bimix.MAX_POOL_VARIABLES))
    notes: list = []
    given = None
    try:
        for index, item in enumerate(_samples(samples)):
            src = source_of(item, f"samples[{index}]")
            given = src.given if src.kind == "path" else None
            _add(exact, src, notes)
            warn_of(notes)
            notes.clear()
        given = None
        result, written = exact.result(decimals, statistics == "within", notes)
    except _bimix.LibraryError as failure:
        raise error_of(failure, given) from None
    warn_of(notes)
    return SampleStats._of(result, bytes(written))


def chain(samples: Iterable[Any], n: Optional[int] = None) -> SampleStats:
    """The chain of BimixD runs, as bimix-pool --chain runs it:

        BimixD n f1 f2 t;  BimixD n t f3 t y;  ...

    each step reading its two inputs in the run's lock step, so that a stop
    is the one the chain of runs meets first (error.index names its sample).
    The result is the last run's total: format(result) is its very bytes.

    samples  an iterable of at least two paths, contents or SampleStats
    n        the number of variables, 0 to 50; None: from the first file

    >>> import bimix
    >>> total = bimix.chain(["examples/sample1.txt", "examples/sample2.txt"])
    >>> bimix.format(total) == bimix.format(bimix.pool_pair(*map(bimix.read, [
    ...     "examples/sample1.txt", "examples/sample2.txt"])))
    True
    """
    runs = _bimix.Chain(variables_of(n, _bimix.MAX_VARIABLES))
    given = {}
    try:
        for index, item in enumerate(_samples(samples)):
            src = source_of(item, f"samples[{index}]")
            if src.kind == "path":
                given[index + 1] = src.given
            _add(runs, src, None)
        return SampleStats._of(runs.result())
    except _bimix.LibraryError as failure:
        raise error_of(failure, given.get(failure.args[0]["sample"])) from None


class Finding(NamedTuple):
    """A finding of check: statistics that no sample can have.  code names
    it ("negative_sd", "correlation_range", "diagonal", "asymmetric",
    "not_psd", "size_one_spread"), text says it as bimix-pool --check does;
    file, sample (from 1) and element (from 1; 0: the sample as a whole)
    say where; str(finding) is the library's line, as bimix-pool writes it."""
    code: str
    text: str
    file: str
    sample: int
    element: int
    message: str = ""

    def __str__(self) -> str:
        return self.message


_FINDINGS = {10: "negative_sd", 11: "correlation_range", 12: "diagonal", 13: "asymmetric", 14: "not_psd",
             15: "size_one_spread"}


def check(samples: Iterable[Any], n: Optional[int] = None) -> List[Finding]:
    """The impossible statistics of each sample, as bimix-pool --check finds
    them: negative standard deviations, correlations outside [-1, 1], a
    diagonal other than 1, an asymmetric matrix, a matrix that is not
    positive semi-definite, a spread in a sample of size 1.  Every sample is
    read and added as pool adds it (its errors are raised); the findings come
    back as a list, empty when all is possible.

    >>> import bimix
    >>> bimix.check([bimix.SampleStats([1], [-2], [[1]], 5)])[0].code
    'negative_sd'
    """
    exact = _bimix.Pool(variables_of(n, _bimix.MAX_POOL_VARIABLES))
    exact.set_check(True)
    found: List[Finding] = []
    notes: list = []
    given = None
    try:
        for index, item in enumerate(_samples(samples)):
            src = source_of(item, f"samples[{index}]")
            given = src.given if src.kind == "path" else None
            _add(exact, src, notes)
            warn_of([note for note in notes if note["severity"] == _WARNING])
            found.extend(Finding(_FINDINGS.get(note["code"], str(note["code"])), note["text"],
                                 os.fsdecode(note["file"]), note["sample"], note["element"], note["message"])
                         for note in notes if note["severity"] == _IMPOSSIBLE)
            notes.clear()
    except _bimix.LibraryError as failure:
        raise error_of(failure, given) from None
    return found
