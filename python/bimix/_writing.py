"""bimix.format and bimix.write: a sample's layout, and writing it by the
programs' output rules."""

from __future__ import annotations

import os
from typing import Any, Optional

from . import _bimix
from ._errors import BimixWarning, error_of
from ._sources import content_of, decimals_of, path_bytes
from ._stats import SampleStats


def format(sample: SampleStats, decimals: Optional[int] = None) -> bytes:  # noqa: A001 - bimix.format
    """The layout of a sample as bytes, a text the programs read back.

    decimals None: the sample's own layout: for a result of pool_pair or
             chain the very bytes BimixD wrote; for a result of pool the bytes
             bimix-pool writes (its decimals); for any other sample its
             six-byte values through BimixD's format (ArithmeticFault 205 for
             a value beyond the six-byte real, as BimixD would stop)
    decimals 1..26: every value held rounded once to that many decimals, as
             bimix-pool writes (a pool's result then rounded again from the
             values its text holds)

    >>> import bimix
    >>> s = bimix.SampleStats([1.5], [0.5], [[1]], 10)
    >>> bimix.format(s)
    b'  1.5000000000\\r\\n  0.5000000000\\r\\n  1.0000000000\\r\\n 10\\r\\n'
    >>> bimix.format(s, decimals=2)
    b'  1.50\\r\\n  0.50\\r\\n  1.00\\r\\n 10\\r\\n'
    """
    if not isinstance(sample, SampleStats):
        raise TypeError(f"sample must be a SampleStats, not {type(sample).__name__}")
    if decimals is None and sample._written is not None:
        return sample._written
    try:
        if decimals is None:
            return bytes(sample._handle.format_bimixd())
        return bytes(sample._handle.format_exact(decimals_of(decimals)))
    except _bimix.LibraryError as failure:
        raise error_of(failure) from None


def write(target: Any, sample: Any, decimals: Optional[int] = None) -> None:
    """Writes format(sample, decimals) (or bytes-like content as it is) to
    target as the programs write their output: a file that is replaced stays
    as it was until the new one is complete (a temporary file beside it,
    flushed and renamed, or the file rewritten in place where a rename would
    change it), and a failure or a signal's exception (KeyboardInterrupt)
    before the commit point leaves it as it was.

    target  a path as open takes it (str, bytes, os.PathLike), or a binary
            file object, to which the bytes are written with its write()

    >>> import bimix
    >>> a, b = bimix.read("first.txt"), bimix.read("second.txt")
    >>> bimix.write("total.txt", bimix.pool_pair(a, b))
    """
    if isinstance(sample, SampleStats):
        data = memoryview(format(sample, decimals))
    else:
        if decimals is not None:
            raise TypeError("decimals is for a SampleStats, not for content written as it is")
        data = content_of(sample, "sample")
    if not isinstance(target, (str, bytes, os.PathLike)) and hasattr(target, "write"):
        target.write(data)
        return
    name = path_bytes(target, "target")
    try:
        left = _bimix.write(name, data)
    except _bimix.LibraryError as failure:
        raise error_of(failure, target) from None
    if left is not None:
        # Written whole, but its temporary file could not be removed.
        import warnings
        warnings.warn(BimixWarning(left, 0, os.fsdecode(name), 0, 0), stacklevel=2)
