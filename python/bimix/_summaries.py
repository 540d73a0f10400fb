"""Summaries of raw data: Summary, the accumulator of rows of observations
(exact, mergeable, picklable), and summarize, the statistics of a numpy
array or a pandas DataFrame (per group with by=).  The rules of a text
(missing values, infinities, the number syntax) and of the columns chosen
by default are the library's own, as bimix-summarize applies them."""

from __future__ import annotations

import math
import warnings
from decimal import Decimal
from fractions import Fraction
from typing import Any, Dict, List, Optional, Sequence, Union

import numpy as np

from . import _bimix
from ._errors import BadValueError, BimixWarning, error_of, warn_of
from ._stats import SampleStats

_EXACT_DOUBLES = 2 ** 53  # every whole number up to it is a double


def _call(function, *args):
    try:
        return function(*args)
    except _bimix.LibraryError as failure:
        raise error_of(failure) from None


def _text_of(item: Any) -> Optional[Union[str, bytes]]:
    """A value of a text column as the library takes it: None for missing."""
    if item is None or isinstance(item, (str, bytes)):
        return item
    if isinstance(item, (float, np.floating)):
        if math.isnan(item):
            return None
        if math.isinf(item):
            return "-inf" if item < 0 else "inf"
        return str(Decimal(float(item)))  # the double's exact value
    if isinstance(item, (bool, np.bool_)):
        return "1" if item else "0"
    if isinstance(item, (int, np.integer)):
        return str(int(item))
    if isinstance(item, Decimal):
        return None if item.is_nan() else str(item)
    if isinstance(item, Fraction):
        return str(Decimal(item.numerator) / Decimal(item.denominator)) if _finite_decimal(item) else repr(item)
    if item is getattr(_pandas(), "NA", object()) or item is getattr(_pandas(), "NaT", object()):
        return None
    raise TypeError(f"a value of the data is a {type(item).__name__}, not a number, a text or a missing value")


def _finite_decimal(value: Fraction) -> bool:
    denominator = value.denominator
    for prime in (2, 5):
        while denominator % prime == 0:
            denominator //= prime
    return denominator == 1


def _pandas() -> Any:
    try:
        import pandas
        return pandas
    except ImportError:
        return None


def _column_of(values: Any) -> Union[np.ndarray, List[Any]]:
    """One column as add_columns takes it: a float64 array (floats as their
    binary values, whole numbers that doubles hold exactly) or a list of
    texts (any other values, each as its exact decimal text)."""
    pandas = _pandas()
    if pandas is not None and isinstance(values, pandas.Series):
        dtype = values.dtype
        if pandas.api.types.is_extension_array_dtype(dtype) and pandas.api.types.is_numeric_dtype(dtype) \
                and not pandas.api.types.is_bool_dtype(dtype):
            array = values.to_numpy(dtype=np.float64, na_value=np.nan)
            if pandas.api.types.is_integer_dtype(dtype) and np.nanmax(np.abs(array), initial=0) > _EXACT_DOUBLES:
                return [None if value is pandas.NA else str(int(value)) for value in values]
            return array
        values = values.to_numpy()
    array = np.asarray(values)
    if array.ndim != 1:
        raise ValueError(f"a column of the shape {array.shape}, not of one dimension")
    if array.dtype.kind == "f":
        return array.astype(np.float64, copy=False)
    if array.dtype.kind in "iu":
        if array.size == 0 or int(np.max(np.abs(array.astype(object)))) <= _EXACT_DOUBLES:
            return array.astype(np.float64)
        return [str(int(value)) for value in array]
    if array.dtype.kind == "b":
        return array.astype(np.float64)
    if array.dtype.kind in "OSU":
        # Texts as they are (the extension takes str, bytes and None, and
        # refuses anything else with a TypeError, before any row is added).
        return array.tolist()
    raise TypeError(f"a column of the dtype {array.dtype}, which holds no numbers")


class Summary:
    """The summary of rows of observations of n variables: the accumulator
    behind bimix-summarize, exact and mergeable.

    Rows are added with update: a 2-D numpy array (rows are observations), a
    pandas DataFrame (its columns by the summary's names, or all of them in
    order), or a sequence of rows.  Floats are taken as their exact binary
    values, texts by the files' number syntax as the values they denote,
    exactly; None, NaN, and the texts "", "NA", "NaN" and "nan" are missing
    values (an error, or with drop_missing the row is left out and counted);
    infinities are refused.  The state is the exact pooling's own sums, so
    merging summaries of pieces of the data, in any order, gives exactly the
    summary of all of them, and a pickle (or to_bytes, from_bytes) carries
    it between processes and machines.

    >>> import bimix, numpy
    >>> s = bimix.Summary(["x", "y"])
    >>> s.update(numpy.array([[1.0, 2.5], [2.0, 4.0]])).update([["4", "5"]]).rows
    3
    >>> s.result(4).exact_means
    (Decimal('2.3333'), Decimal('3.8333'))
    """

    __slots__ = ("_held",)

    def __init__(self, columns: Union[int, Sequence[Any]], drop_missing: bool = False) -> None:
        if isinstance(columns, (int, np.integer)) and not isinstance(columns, bool):
            n, names = int(columns), None
        else:
            names = [str(name) for name in columns]
            n = len(names)
            if len(set(names)) != n:
                raise ValueError("the columns have a name twice")
        self._held = _call(_bimix.Summary, n, names)
        self._held.set_drop_missing(bool(drop_missing))

    @classmethod
    def _wrap(cls, held: "_bimix.Summary") -> "Summary":
        summary = cls.__new__(cls)
        summary._held = held
        return summary

    @property
    def n(self) -> int:
        """The number of variables."""
        return self._held.variables()

    @property
    def names(self) -> Optional[List[str]]:
        """The variables' names, or None."""
        return self._held.names()

    @property
    def rows(self) -> int:
        """The rows summarised."""
        return self._held.rows()

    @property
    def dropped(self) -> int:
        """The rows left out for a missing value."""
        return self._held.dropped()

    def update(self, data: Any, first_row: int = 0) -> "Summary":
        """Adds the rows of data (see the class); gives the summary itself.
        On an error the rows before the failing one are added.  first_row
        is the count of rows before these in the whole data (a chunk of a
        file, a partition), so that an error names the row of the whole."""
        rows, columns = self._columns(data)
        try:
            _call(self._held.add_columns, rows, columns, int(first_row))
        except TypeError:
            # A column of mixed values (floats, Decimals, NA among texts):
            # each as its exact text, and the rows added again.
            columns = [[_text_of(item) for item in column] if isinstance(column, list) else column
                       for column in columns]
            _call(self._held.add_columns, rows, columns, int(first_row))
        return self

    def _columns(self, data: Any) -> tuple:
        pandas = _pandas()
        n = self.n
        if pandas is not None and isinstance(data, pandas.DataFrame):
            names = self.names
            if names is not None:
                missing = [name for name in names if name not in data.columns]
                if missing:
                    raise ValueError(f"the data have no column {missing[0]!r}")
                series = [data[name] for name in names]
            else:
                if data.shape[1] != n:
                    raise ValueError(f"the data have {data.shape[1]} columns, where the summary has {n}")
                series = [data.iloc[:, k] for k in range(n)]
            return len(data), [_column_of(column) for column in series]
        if isinstance(data, np.ndarray) and data.dtype != object:
            array = data.reshape(-1, 1) if data.ndim == 1 and n == 1 else data
            if array.ndim != 2 or array.shape[1] != n:
                raise ValueError(f"the data have the shape {data.shape}; rows of {n} observations need (rows, {n})")
            return array.shape[0], [_column_of(array[:, k]) for k in range(n)]
        rows = [list(row) for row in data]
        for number, row in enumerate(rows, 1):
            if len(row) != n:
                raise ValueError(f"row {number} has {len(row)} values, where the summary has {n} variables")
        return len(rows), [[_text_of(row[k]) for row in rows] for k in range(n)]

    def merge(self, *others: "Summary") -> "Summary":
        """Adds the rows of other summaries (of the same variables), exactly;
        gives the summary itself."""
        for other in others:
            if not isinstance(other, Summary):
                raise TypeError(f"a summary merges a Summary, not a {type(other).__name__}")
            _call(self._held.merge, other._held)
        return self

    def _finish(self, decimals: int) -> tuple:
        if not isinstance(decimals, (int, np.integer)) or isinstance(decimals, bool):
            raise TypeError(f"decimals must be an int, not {type(decimals).__name__}")
        notes: list = []
        handle, text = _call(self._held.result, int(decimals), notes)
        warn_of(notes, stacklevel=4)
        return handle, text

    def result(self, decimals: int = 10) -> SampleStats:
        """The statistics of the rows as one sample (means, standard deviations
        with N - 1, correlations, size), each rounded once to `decimals`
        decimals (1..26) as bimix-summarize writes them.  Where raw data leave
        one undefined (a single row; a variable whose values are all equal)
        it is 0, which pools exactly, and a BimixWarning says so."""
        handle, text = self._finish(decimals)
        return SampleStats._of(handle, text)

    def text(self, decimals: int = 10) -> str:
        """The layout of a sample statistics file that bimix-summarize writes."""
        return self._finish(decimals)[1].decode("ascii")

    def to_bytes(self) -> bytes:
        """The state as bytes, the same on every system (version 1)."""
        return _call(self._held.save)

    @classmethod
    def from_bytes(cls, state: bytes, n: Optional[int] = None) -> "Summary":
        """A summary from its state; BadStateError for bytes that are no state
        of this version, MismatchError for one of another n."""
        return cls._wrap(_call(_bimix.Summary.load, bytes(state), _bimix.INFER if n is None else int(n)))

    def copy(self) -> "Summary":
        return Summary.from_bytes(self.to_bytes())

    def __reduce__(self) -> Any:
        return (Summary.from_bytes, (self.to_bytes(),))

    def __repr__(self) -> str:
        names = self.names
        shown = names if names is not None else self.n
        return f"Summary({shown!r}, rows={self.rows}, dropped={self.dropped})"


def _is_missing_key(key: Any) -> bool:
    if key is None:
        return True
    if isinstance(key, float) and math.isnan(key):
        return True
    pandas = _pandas()
    if pandas is not None and (key is pandas.NA or key is pandas.NaT):
        return True
    if isinstance(key, (str, bytes)):
        return _bimix.classify_text(key) == _bimix.TEXT_MISSING
    return False


def chosen_columns(frame: Any, exclude: Sequence[Any] = ()) -> List[Any]:
    """The columns of a DataFrame that summarize takes by default: those of a
    numeric dtype (not bool), and those of texts whose first value that is
    not missing, among the first 1000 rows, is a number, as bimix-summarize
    chooses a file's columns."""
    pandas = _pandas()
    chosen, texts = [], []
    kinds = {}
    for name in frame.columns:
        if name in exclude:
            continue
        dtype = frame[name].dtype
        if pandas.api.types.is_bool_dtype(dtype):
            kinds[name] = False
        elif pandas.api.types.is_numeric_dtype(dtype):
            kinds[name] = True
        elif dtype == object or pandas.api.types.is_string_dtype(dtype):
            texts.append(name)
        else:
            kinds[name] = False
    if texts:
        head = frame[texts].head(_bimix.TABLE_LOOKAHEAD)
        columns = [[_text_of(item) for item in head[name].tolist()] for name in texts]
        for name, taken in zip(texts, _call(_bimix.choose_columns, columns)):
            kinds[name] = taken
    for name in frame.columns:
        if kinds.get(name):
            chosen.append(name)
    return chosen


def _frame_summaries(frame: Any, by: Any, columns: List[Any], drop_missing: bool, first_row: int = 0) -> tuple:
    """The summaries of a DataFrame's rows per group (one group None without
    by), and the rows left out for a missing group value.  first_row rows
    come before the frame's in the data.  An error names the first failing
    row of the frame, as a summary of its rows in order would."""
    names = [str(name) for name in columns]
    if by is None:
        summary = Summary(names, drop_missing)
        summary.update(frame[columns].set_axis(names, axis=1), first_row)
        return {None: summary}, 0
    keys = frame[by]
    missing = np.array([_is_missing_key(key) for key in keys.tolist()], dtype=bool)
    left_out = int(missing.sum())
    # The frame's first failing row: the first row of a missing group value,
    # or the first failing value of a group (its row in the frame).
    failing = int(np.argmax(missing)) if left_out and not drop_missing else len(frame)
    kept_rows = np.flatnonzero(~missing)
    kept = frame.iloc[kept_rows] if left_out else frame
    groups = {}
    for key, positions in sorted(kept.groupby(by, sort=True).indices.items(), key=lambda item: item[0]):
        summary = Summary(names, drop_missing)
        try:
            summary.update(kept.iloc[positions][columns].set_axis(names, axis=1))
        except BadValueError as failure:
            failing = min(failing, int(kept_rows[positions[failure.row - 1]]))
        groups[key] = summary
    if failing < len(frame):
        if not missing[failing]:
            # The failing value again, alone, so that the library names its row in the data.
            Summary(names, drop_missing).update(frame.iloc[[failing]][columns].set_axis(names, axis=1),
                                                first_row + failing)
            raise RuntimeError(f"row {first_row + failing + 1} failed in its group, and not alone")
        row = first_row + failing + 1
        raise BadValueError(f"row {row}, column {by!r}: a missing group value", element=row, number=2, token=b"")
    return groups, left_out


def summarize(data: Any, by: Any = None, columns: Optional[Sequence[Any]] = None, drop_missing: bool = False,
              decimals: int = 10) -> Union[SampleStats, Dict[Any, SampleStats]]:
    """The statistics of the rows of data as one sample, exactly, as
    bimix-summarize gives them for a file: a SampleStats, or with by a dict
    of group to SampleStats (in the order of the groups).

    data     a 2-D numpy array (rows are observations), a pandas DataFrame,
             or a DataFrame's groupby (frame.groupby("site"))
    by       a column of the DataFrame whose values name the groups
    columns  the columns to summarise; default: every column of a numeric
             dtype, and every column of texts whose first value that is not
             missing, among the first 1000 rows, is a number (the group
             column aside)
    drop_missing  leave out rows with a missing value (NaN, None, "", "NA",
             "NaN", "nan"), with a BimixWarning that says how many
    decimals the decimals of each value, 1..26

    Floats are taken as their exact binary values, texts as the decimals
    they spell.

    >>> import bimix, numpy
    >>> bimix.summarize(numpy.array([[1.0, 2.0], [3.0, 5.0]]), decimals=3).exact_means
    (Decimal('2'), Decimal('3.5'))
    """
    pandas = _pandas()
    if pandas is not None and isinstance(data, pandas.core.groupby.DataFrameGroupBy):
        if by is not None:
            raise TypeError("a groupby has its groups: by does not go with it")
        keys = data.keys
        if not isinstance(keys, str) and not (isinstance(keys, (list, tuple)) and len(keys) == 1):
            raise TypeError("summarize takes a groupby of one column")
        by = keys if isinstance(keys, str) else keys[0]
        data = data.obj
    if pandas is not None and isinstance(data, pandas.DataFrame):
        if by is not None and by not in data.columns:
            raise ValueError(f"the data have no column {by!r}")
        taken = list(columns) if columns is not None else chosen_columns(data, exclude=[by] if by is not None else [])
        if not taken:
            raise ValueError("no column holds numbers: name the columns to summarise")
        groups, left_out = _frame_summaries(data, by, taken, drop_missing)
    else:
        if by is not None:
            raise TypeError("by needs a pandas DataFrame")
        array = np.asarray(data)
        if array.ndim != 2:
            raise ValueError(f"the data have the shape {array.shape}, not (rows, variables)")
        if columns is not None:
            array = array[:, list(columns)]
        summary = Summary(array.shape[1], drop_missing)
        summary.update(array)
        groups, left_out = {None: summary}, 0
    dropped = left_out + sum(summary.dropped for summary in groups.values())
    if dropped:
        warnings.warn(BimixWarning(f"{dropped} row{'s' if dropped != 1 else ''} with a missing value "
                                   f"{'were' if dropped != 1 else 'was'} left out"), stacklevel=2)
    if by is None:
        return groups[None].result(decimals)
    # A group whose every row was left out has no sample, as bimix-summarize writes no file for it.
    return {key: summary.result(decimals) for key, summary in groups.items() if summary.rows}

