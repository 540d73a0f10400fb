"""Read, pool and write sample statistics files with the bimix programs' own rules.

A sample statistics file holds, for n variables, the n means, the n sample
standard deviations, the n x n correlations line by line and the sample size.

    import bimix
    a = bimix.read("first.txt")            # n from the file: (n + 1)^2 elements
    b = bimix.read("second.txt")
    totals = bimix.pool_pair(a, b)         # the bits BimixD computes
    bimix.write("total.txt", totals)       # the bytes BimixD writes
    exact = bimix.pool(["a.txt", "b.txt", "c.txt"])   # bimix-pool: every digit correct
    exact.means                            # decimal.Decimal values, as written

Every failure raises a subclass of bimix.Error with its number, and for a bad
number the file, line and column.
"""

from __future__ import annotations

import decimal
import os
from fractions import Fraction
from typing import Iterable, Optional, Tuple, Union

import numpy as np

from . import _bimix

__all__ = [
    "SampleStats", "PooledStats", "read", "pool_pair", "pool", "format", "write",
    "Error", "BadNumberError", "NotEnoughElementsError", "FileError", "ArithmeticFault",
    "NoSpreadError", "BadSizeError", "ArgumentError", "__version__",
]

__version__ = _bimix.version()

MAX_VARIABLES = _bimix.MAX_VARIABLES
# bimix-pool's largest number of variables.
MAX_POOL_VARIABLES = 500


class Error(Exception):
    """A failure of the library: number is its number (106 for a bad number;
    200, 205, 207, 215 for the stops of the arithmetic; the system's error
    number for a file), file the file it concerns, element the 1-based element,
    offset, line and column where its token starts (line and column 1-based)."""

    def __init__(self, message: str, number: int = 0, file: str = "", element: int = 0,
                 offset: int = 0, line: int = 0, column: int = 0, variable: int = 0,
                 token: str = ""):
        super().__init__(message)
        self.number = number
        self.file = file
        self.element = element
        self.offset = offset
        self.line = line
        self.column = column
        self.variable = variable
        self.token = token


class BadNumberError(Error, ValueError):
    """A token that is not a number (106)."""


class NotEnoughElementsError(Error, ValueError):
    """The data end before the last element (or n cannot be inferred)."""


class FileError(Error, OSError):
    """A file operation failed; number is the system's error number."""


class ArithmeticFault(Error, ArithmeticError):
    """A stop of BimixD's arithmetic: 200 division by zero, 205 a value beyond
    the six-byte real, 207 an invalid operation, 215 a total size beyond 65535."""


class NoSpreadError(Error, ArithmeticError):
    """A variable's pooled variance is 0 (variable names it)."""


class BadSizeError(Error, ValueError):
    """A size that is not a whole number of at least 1, or a total size of 1."""


class ArgumentError(Error, ValueError):
    """An argument out of range (the number of variables, decimals)."""


_KINDS = {1: BadNumberError, 2: NotEnoughElementsError, 3: FileError, 4: ArithmeticFault,
          5: NoSpreadError, 6: BadSizeError, 7: ArgumentError, 8: Error}


def _raise(failure: _bimix.LibraryError) -> None:
    kind, number, file, element, offset, line, column, variable, token, message = failure.args
    where = f"{file}: " if file else ""
    if line:
        where += f"line {line}, column {column}: "
    elif element:
        where += f"element {element}: "
    text = f"{where}{message}" + (f" ('{token}')" if token else "")
    raise _KINDS.get(kind, Error)(text, number, file, element, offset, line, column, variable,
                                  token) from None


def _call(function, *args):
    try:
        return function(*args)
    except _bimix.LibraryError as failure:
        _raise(failure)


def _fraction(value: Tuple[bool, str, int]) -> Fraction:
    negative, digits, exponent = value
    magnitude = int(digits) * 10**exponent if exponent >= 0 else Fraction(int(digits), 10**-exponent)
    return -Fraction(magnitude) if negative else Fraction(magnitude)


def _real6_value(bits: bytes) -> Fraction:
    """The exact value of a six-byte real."""
    if bits[0] == 0:
        return Fraction(0)
    field = int.from_bytes(bits[1:6], "little")
    significand = (1 << 39) | (field & ((1 << 39) - 1))
    value = Fraction(significand) * Fraction(2) ** (bits[0] - 129 - 39)
    return -value if field >> 39 else value


def _floats(values) -> np.ndarray:
    return np.array([float(v) for v in values], dtype=np.float64)


class SampleStats:
    """One sample's statistics as read (or the totals of pool_pair).

    means, sds: numpy arrays of n float64; corr: an n x n array, corr[l, p]
    the number at position p of correlation line l; size: the sample size as
    a Python int.  The exact values: exact_means, exact_sds, exact_corr
    (fractions.Fraction, the values the texts denote) and exact_size; the
    six-byte reals that BimixD stores: bits_means, bits_sds, bits_corr (six
    bytes each) and size16 (the size as BimixD counts it).  A sample holding
    a value beyond the six-byte range raises ArithmeticFault 205 when its
    six-byte view is asked for."""

    def __init__(self, record: _bimix.Sample, source: Optional[bytes] = None, exact: bool = True):
        self._record = record
        self._source = source
        self.n: int = record.n
        if exact:
            means, sds, corr, size = record.decimals()
            self.exact_means = tuple(_fraction(v) for v in means)
            self.exact_sds = tuple(_fraction(v) for v in sds)
            self.exact_corr = tuple(tuple(_fraction(v) for v in line) for line in corr)
            self.exact_size = _fraction(size)
        else:
            bits_means, bits_sds, bits_corr = record.bits()
            self.exact_means = tuple(_real6_value(b) for b in bits_means)
            self.exact_sds = tuple(_real6_value(b) for b in bits_sds)
            self.exact_corr = tuple(tuple(_real6_value(b) for b in line) for line in bits_corr)
            self.exact_size = Fraction(record.size16)
        self.means = _floats(self.exact_means)
        self.sds = _floats(self.exact_sds)
        self.corr = np.array([[float(v) for v in line] for line in self.exact_corr],
                             dtype=np.float64).reshape(self.n, self.n)
        self.size = int(self.exact_size) if self.exact_size.denominator == 1 else self.exact_size

    def _six_byte(self) -> Tuple[list, list, list]:
        if self._record.real6_status:
            raise ArithmeticFault("a value beyond the range of the six-byte real (205)",
                                  self._record.real6_status, element=self._record.real6_element)
        return self._record.bits()

    @property
    def bits_means(self) -> Tuple[bytes, ...]:
        return tuple(self._six_byte()[0])

    @property
    def bits_sds(self) -> Tuple[bytes, ...]:
        return tuple(self._six_byte()[1])

    @property
    def bits_corr(self) -> Tuple[Tuple[bytes, ...], ...]:
        return tuple(tuple(line) for line in self._six_byte()[2])

    @property
    def size16(self) -> int:
        self._six_byte()
        return self._record.size16

    def __repr__(self) -> str:
        return f"<bimix.SampleStats n={self.n} size={self.size}>"


class PooledStats:
    """The exact pooling of bimix.pool: means, sds (tuples of decimal.Decimal
    with exactly the written digits), corr (a tuple of lines of Decimal, the
    diagonal 1), size (int), text (the bytes bimix-pool writes), and numpy
    float64 arrays mean_array, sd_array, corr_array for convenience."""

    def __init__(self, text: bytes, n: int):
        self.text = text
        self.n = n
        lines = text.decode("ascii").split("\r\n")
        self.means = tuple(decimal.Decimal(v) for v in lines[0].split())
        self.sds = tuple(decimal.Decimal(v) for v in lines[1].split())
        self.corr = tuple(tuple(decimal.Decimal(v) for v in lines[2 + j].split()) for j in range(n))
        self.size = int(lines[2 + n])
        self.mean_array = np.array([float(v) for v in self.means], dtype=np.float64)
        self.sd_array = np.array([float(v) for v in self.sds], dtype=np.float64)
        self.corr_array = np.array([[float(v) for v in line] for line in self.corr],
                                   dtype=np.float64).reshape(n, n)

    def __repr__(self) -> str:
        return f"<bimix.PooledStats n={self.n} size={self.size}>"


PathOrBytes = Union[str, bytes, "os.PathLike[str]"]


def _infer(data: bytes, name: str) -> int:
    limit = (MAX_VARIABLES + 1) ** 2
    count = _call(_bimix.count_elements, data, limit)
    for v in range(1, MAX_VARIABLES + 1):
        if (v + 1) ** 2 == count:
            return v
    raise NotEnoughElementsError(
        f"{name + ': ' if name else ''}its {count} elements are not (n + 1)^2 for a number of "
        f"variables n up to {MAX_VARIABLES}: give n", 0, name, count)


def _file_bytes(path: str) -> bytes:
    try:
        with open(path, "rb") as f:
            return f.read()
    except OSError as failure:
        raise FileError(f"{path}: {failure.strerror}", failure.errno or 0, path) from None


def read(path_or_bytes: PathOrBytes, n: Optional[int] = None) -> SampleStats:
    """Reads a sample statistics file of n variables (1..50; None: n from its
    element count, (n + 1)^2) from a path or from bytes, by BimixD's rules:
    CR or CR LF line ends, a lone LF a separator, Ctrl-Z ends the data, $
    exponents (1E$10 is 10^16), what follows the size ignored."""
    if isinstance(path_or_bytes, (bytes, bytearray, memoryview)):
        data = bytes(path_or_bytes)
        if n is None:
            n = _infer(data, "")
        return SampleStats(_call(_bimix.read_bytes, data, "", n), data)
    path = os.fsdecode(path_or_bytes)
    data = _file_bytes(path)
    if n is None:
        n = _infer(data, path)
    return SampleStats(_call(_bimix.read_bytes, data, path, n), data)


def pool_pair(a: SampleStats, b: SampleStats) -> SampleStats:
    """Pools two samples exactly as BimixD does: its 80-bit arithmetic and its
    six-byte reals, the same bits on every build.  Its stops raise
    ArithmeticFault with their numbers (200, 205, 207, 215)."""
    if a.n != b.n:
        raise ArgumentError(f"the samples have {a.n} and {b.n} variables")
    for sample in (a, b):
        sample._six_byte()
    return SampleStats(_call(_bimix.pool_pair, a._record, b._record), None, exact=False)


def _sample_bytes(sample: SampleStats) -> bytes:
    if sample._source is not None:
        return sample._source
    return format(sample)


def pool(samples: Iterable[Union[PathOrBytes, SampleStats]], decimals: int = 10,
         n: Optional[int] = None) -> PooledStats:
    """Pools any number of samples exactly, as bimix-pool does: every written
    digit correct, `decimals` decimals (1..26).  samples is any iterable of
    paths, bytes or SampleStats, taken one at a time (memory independent of
    their number); n as in read (None: from the first sample)."""
    handle = _call(_bimix.Pool, -1 if n is None else n)
    for sample in samples:
        if isinstance(sample, SampleStats):
            _call(handle.add_bytes, _sample_bytes(sample), "")
        elif isinstance(sample, (bytes, bytearray, memoryview)):
            _call(handle.add_bytes, bytes(sample), "")
        else:
            _call(handle.add_path, os.fsdecode(sample))
    if handle.samples == 0:
        raise ArgumentError("no samples to pool")
    return PooledStats(_call(handle.format, decimals), handle.variables)


def format(totals: Union[SampleStats, PooledStats]) -> bytes:  # noqa: A001 - the module's own name for it
    """The bytes of totals in the layout: BimixD's for a SampleStats (the
    totals of pool_pair, or any sample as its six-byte values), bimix-pool's
    for a PooledStats."""
    if isinstance(totals, PooledStats):
        return totals.text
    totals._six_byte()
    return _call(_bimix.format, totals._record)


def write(path: Union[str, "os.PathLike[str]"], totals: Union[SampleStats, PooledStats]) -> None:
    """Writes format(totals) to path as the programs write their output: a
    file that is replaced stays as it was until the new one is complete."""
    _call(_bimix.write_path, os.fsdecode(path), format(totals))
