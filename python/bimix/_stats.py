"""SampleStats: one sample's statistics (read, built, or a pooled result), a
value that cannot be changed, held exactly by the library."""

from __future__ import annotations

from decimal import Decimal
from typing import Any, Optional, Sequence, Tuple, Union

import numpy as np

from . import _bimix
from ._errors import error_of
from ._numbers import array_of, value_of, values_of


def _call(function, *args):
    try:
        return function(*args)
    except _bimix.LibraryError as failure:
        raise error_of(failure) from None


class SampleStats:
    """One sample's statistics: for n variables the n means, the n sample
    standard deviations (divisor N - 1, numpy's ddof=1: not numpy's default
    N), the n x n correlation matrix and the sample size.  A value: it cannot
    be changed, and compares, hashes, copies and pickles by its values.

    Every value is held exactly, with two views:
      means, sds     numpy float64 arrays of n (read-only): the nearest doubles
                     (inf beyond the double's range)
      corr           an n x n float64 array: corr[l, p] is the number at
                     position p of correlation line l, the matrix as written
      size           the sample size: an int, or a Decimal if not whole
      exact_means, exact_sds, exact_corr, exact_size
                     the exact values as decimal.Decimal (tuples; exact_corr
                     a tuple of lines)
      bits_means, bits_sds, bits_corr, size16
                     the six-byte reals BimixD stores and its 16-bit count;
                     asking for them raises ArithmeticFault 205 where a value
                     lies beyond the six-byte range (as BimixD would stop)
      n              the number of variables

    Build one from numbers (ints, floats as their exact binary values,
    Fractions with a finite decimal expansion, Decimals, numpy arrays, pandas
    Series and DataFrames):

    >>> import bimix
    >>> s = bimix.SampleStats(means=[1.5, 2], sds=[0.5, 1], corr=[[1, 0.25], [0.25, 1]], size=10)
    >>> s.n, s.size, s.exact_means
    (2, 10, (Decimal('1.5'), Decimal('2')))
    """

    __slots__ = ("_handle", "_written", "_cache")

    def __init__(self, means: Any, sds: Any, corr: Any, size: Any) -> None:
        means, sds, corr = _aligned(means, sds, corr)
        mean_array = array_of(means, "means", 1)
        n = len(mean_array)
        sd_array = array_of(sds, "sds", 1)
        corr_array = array_of(corr, "corr", 2)
        if sd_array.shape != (n,):
            raise ValueError(f"sds has the shape {sd_array.shape}; the {n} means need ({n},)")
        if corr_array.shape != (n, n):
            raise ValueError(f"corr has the shape {corr_array.shape}; the {n} means need ({n}, {n})")
        if n > _bimix.MAX_POOL_VARIABLES:
            raise ValueError(f"the sample has {n} variables; a sample has 0 to {_bimix.MAX_POOL_VARIABLES}")
        if np.ndim(size) != 0:
            raise ValueError(f"size must be one number, not an array of the shape {np.shape(size)}")
        size_item = size.item() if isinstance(size, np.ndarray) else size
        fields = [(_bimix.MEAN,) + values_of(mean_array, "means"), (_bimix.SD,) + values_of(sd_array, "sds"),
                  (_bimix.CORRELATION,) + values_of(corr_array, "corr"),
                  (_bimix.SIZE, ["size"], [value_of(size_item, "size")])]
        handle = _call(_bimix.Stats.new, n)
        for field, names, values in fields:
            try:
                handle.set(field, values)
            except _bimix.LibraryError as failure:
                where = names[failure.args[0]["element"]]
                raise ValueError(f"{where}: {error_of(failure)}") from None
        self._init(handle, None)

    def _init(self, handle: "_bimix.Stats", written: Optional[bytes]) -> None:
        # written: the bytes a pool wrote for this result (a pair's bytes the
        # library keeps itself).
        object.__setattr__(self, "_handle", handle)
        object.__setattr__(self, "_written", written)
        object.__setattr__(self, "_cache", {})

    @classmethod
    def _of(cls, handle: "_bimix.Stats", written: Optional[bytes] = None) -> "SampleStats":
        sample = cls.__new__(cls)
        sample._init(handle, written)
        return sample

    def __setattr__(self, name: str, value: Any) -> None:
        raise AttributeError(f"SampleStats is read-only: its {name} cannot be set (build a new sample)")

    def __delattr__(self, name: str) -> None:
        raise AttributeError(f"SampleStats is read-only: its {name} cannot be deleted")

    # The views.
    def _cached(self, key: Any, make: Any) -> Any:
        cache = self._cache
        if key not in cache:
            cache[key] = make()
        return cache[key]

    def _doubles(self, field: int) -> np.ndarray:
        def make() -> np.ndarray:
            array = np.frombuffer(self._handle.doubles(field), dtype=np.float64)
            return array.reshape(self.n, self.n) if field == _bimix.CORRELATION else array
        return self._cached(("double", field), make)

    def _decimals(self, field: int) -> Tuple[Decimal, ...]:
        return self._cached(("decimal", field), lambda: tuple(Decimal(t) for t in self._handle.decimals(field)))

    @property
    def n(self) -> int:
        """The number of variables."""
        return int(self._handle.variables)

    @property
    def means(self) -> np.ndarray:
        """The means as the nearest doubles (read-only float64 array)."""
        return self._doubles(_bimix.MEAN)

    @property
    def sds(self) -> np.ndarray:
        """The sample standard deviations (divisor N - 1) as the nearest doubles."""
        return self._doubles(_bimix.SD)

    @property
    def corr(self) -> np.ndarray:
        """The correlation matrix as the nearest doubles: corr[l, p] is position
        p of correlation line l."""
        return self._doubles(_bimix.CORRELATION)

    @property
    def size(self) -> Union[int, Decimal]:
        """The sample size: an int, or a Decimal where it is not a whole number."""
        size = self.exact_size
        return int(size) if size == size.to_integral_value() else size

    @property
    def exact_means(self) -> Tuple[Decimal, ...]:
        """The exact means."""
        return self._decimals(_bimix.MEAN)

    @property
    def exact_sds(self) -> Tuple[Decimal, ...]:
        """The exact sample standard deviations (divisor N - 1)."""
        return self._decimals(_bimix.SD)

    @property
    def exact_corr(self) -> Tuple[Tuple[Decimal, ...], ...]:
        """The exact correlation matrix, line by line."""
        def make() -> Tuple[Tuple[Decimal, ...], ...]:
            flat, n = self._decimals(_bimix.CORRELATION), self.n
            return tuple(flat[line * n:(line + 1) * n] for line in range(n))
        return self._cached("exact_corr", make)

    @property
    def exact_size(self) -> Decimal:
        """The exact sample size."""
        return self._decimals(_bimix.SIZE)[0]

    @property
    def bits_means(self) -> Tuple[bytes, ...]:
        """The six-byte reals BimixD stores for the means (ArithmeticFault 205
        where one lies beyond the six-byte range)."""
        return tuple(_call(self._handle.real6, _bimix.MEAN))

    @property
    def bits_sds(self) -> Tuple[bytes, ...]:
        """The six-byte reals of the standard deviations."""
        return tuple(_call(self._handle.real6, _bimix.SD))

    @property
    def bits_corr(self) -> Tuple[Tuple[bytes, ...], ...]:
        """The six-byte reals of the correlations, line by line."""
        flat, n = _call(self._handle.real6, _bimix.CORRELATION), self.n
        return tuple(tuple(flat[line * n:(line + 1) * n]) for line in range(n))

    @property
    def size16(self) -> int:
        """The sample size as BimixD counts it (truncated, the low 16 bits)."""
        return int(_call(self._handle.size16))

    # A value.
    def __eq__(self, other: object) -> bool:
        if not isinstance(other, SampleStats):
            return NotImplemented
        return bool(self._handle.equal(other._handle))

    def __hash__(self) -> int:
        return self._cached("hash", lambda: hash((self.n,) + tuple(
            tuple(self._handle.decimals(field)) for field in (_bimix.MEAN, _bimix.SD, _bimix.CORRELATION,
                                                              _bimix.SIZE))))

    def __reduce__(self) -> Tuple[Any, ...]:
        return (_from_image, (bytes(self._handle.image()), self._written))

    def __copy__(self) -> "SampleStats":
        return self

    def __deepcopy__(self, memo: Any) -> "SampleStats":
        return self

    def __repr__(self) -> str:
        def field(name: str, array: np.ndarray) -> str:
            text = np.array_repr(array, max_line_width=88)
            return f"    {name}=" + text.replace("\n", "\n" + " " * (len(name) + 5))
        return ("SampleStats(\n" + ",\n".join([field("means", self.means), field("sds", self.sds),
                                               field("corr", self.corr), f"    size={self.size!r}"]) + ")")

    # pandas.
    def to_frame(self, names: Optional[Sequence[Any]] = None, exact: bool = False) -> Any:
        """The sample as a pandas DataFrame, one row a variable: the columns
        "mean" and "sd" and then the correlation matrix, its columns and rows
        labelled by names (default 1..n); the size in frame.attrs["size"].
        The values are the float64 views, or with exact=True the Decimals.

        >>> s = bimix.SampleStats([1.5, 2], [0.5, 1], [[1, 0.25], [0.25, 1]], 10)
        >>> s.to_frame(["height", "weight"])
                mean   sd  height  weight
        height   1.5  0.5    1.00    0.25
        weight   2.0  1.0    0.25    1.00
        """
        from ._frames import frame_of
        return frame_of(self, names, exact)

    @classmethod
    def from_frame(cls, frame: Any, size: Any = None) -> "SampleStats":
        """A sample from a DataFrame laid out as to_frame makes it (the columns
        "mean" and "sd" and a column per variable, labelled as the rows); size
        from frame.attrs["size"] unless given.

        >>> again = bimix.SampleStats.from_frame(s.to_frame(["height", "weight"]))
        >>> again == s
        True
        """
        from ._frames import sample_of
        return sample_of(cls, frame, size)


def _from_image(image: bytes, written: Optional[bytes]) -> SampleStats:
    return SampleStats._of(_call(_bimix.Stats.from_image, image), written)


def _aligned(means: Any, sds: Any, corr: Any) -> Tuple[Any, Any, Any]:
    """pandas objects lined up by their labels: the standard deviations and the
    matrix put in the order of the means' labels."""
    labelled = [obj for obj in (means, sds, corr) if type(obj).__module__.split(".")[0] == "pandas"]
    if not labelled:
        return means, sds, corr
    from ._frames import aligned
    return aligned(means, sds, corr)
