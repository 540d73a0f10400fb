"""Python's numbers as the library's values: a float (Python's or numpy's) is
given as its exact binary value, any other number (int, Fraction with a
finite decimal expansion, Decimal, numpy's integers and long doubles) as a
decimal text that the library reads by the files' number syntax, exactly.
And the shapes of the arrays a sample is built from."""

from __future__ import annotations

import math
import numbers
from decimal import Decimal
from fractions import Fraction
from typing import Any, List, Tuple, Union

import numpy as np

Value = Union[float, bytes]

_TAKES = "an int, a float, a fractions.Fraction, a decimal.Decimal or a numpy number"


def _fraction_text(value: Fraction, where: str) -> bytes:
    """The exact decimal text of a fraction whose denominator has no prime
    factor but 2 and 5."""
    denominator = value.denominator
    twos = fives = 0
    while denominator % 2 == 0:
        denominator //= 2
        twos += 1
    while denominator % 5 == 0:
        denominator //= 5
        fives += 1
    if denominator != 1:
        raise ValueError(f"{where} is {value}, which has no finite decimal expansion: give it as a float or "
                         f"round it to a Decimal")
    places = max(twos, fives)
    digits = value.numerator * 10**places // value.denominator
    return f"{digits}E-{places}".encode()


def value_of(item: Any, where: str) -> Value:
    """One value for the library; where names it in errors ("means[2]")."""
    if isinstance(item, (bool, np.bool_)):
        raise TypeError(f"{where} must be a number ({_TAKES}), not a bool")
    if isinstance(item, np.longdouble) and np.finfo(np.longdouble).nmant > 52:
        if not np.isfinite(item):
            raise ValueError(f"{where} is {item}, not a finite number")
        return _fraction_text(Fraction(*item.as_integer_ratio()), where)
    if isinstance(item, (float, np.floating)):
        if not math.isfinite(item):
            raise ValueError(f"{where} is {item}, not a finite number")
        return float(item)
    if isinstance(item, (int, np.integer)):
        return str(int(item)).encode()
    if isinstance(item, Decimal):
        if not item.is_finite():
            raise ValueError(f"{where} is {item}, not a finite number")
        return str(item).encode()
    if isinstance(item, Fraction):
        return _fraction_text(item, where)
    if isinstance(item, numbers.Rational):
        return _fraction_text(Fraction(item.numerator, item.denominator), where)
    raise TypeError(f"{where} must be a number ({_TAKES}), not {type(item).__name__}")


def values_of(array: Any, where: str) -> Tuple[List[str], List[Value]]:
    """The values of an array given as a numpy array or nested sequences, in
    the order of its flattened items (a matrix line by line), and the name of
    each ("corr[0, 1]")."""
    names, values = [], []
    for place, item in np.ndenumerate(array):
        names.append(f"{where}[{', '.join(map(str, place))}]")
        values.append(value_of(item, names[-1]))
    return names, values


def array_of(obj: Any, where: str, dimensions: int) -> np.ndarray:
    """obj as a numpy array of the given number of dimensions; a numpy array
    or a pandas object as it is, a sequence with its items kept as they are
    (ints, Fractions, Decimals)."""
    if hasattr(obj, "to_numpy") and not isinstance(obj, np.ndarray):
        obj = obj.to_numpy()
    if isinstance(obj, np.ndarray):
        array = obj
    else:
        if isinstance(obj, (str, bytes)) or not hasattr(obj, "__len__"):
            kind = "a one-dimensional sequence" if dimensions == 1 else "a square matrix (a sequence of lines)"
            raise TypeError(f"{where} must be {kind} of numbers, not {type(obj).__name__}")
        try:
            array = np.empty(0, dtype=object) if len(obj) == 0 and dimensions == 1 else np.array(obj, dtype=object)
        except ValueError:
            raise ValueError(f"{where} is not a regular array: its lines differ in length") from None
        if dimensions == 2 and len(obj) == 0:
            array = np.empty((0, 0), dtype=object)
    if array.ndim != dimensions:
        raise ValueError(f"{where} must have {dimensions} dimension{'s' if dimensions > 1 else ''}, "
                         f"not the shape {array.shape}")
    return array
