# Type hints of the bimix package (see its docstrings).
import os
from decimal import Decimal
from fractions import Fraction
from typing import Iterable, Optional, Tuple, Union

import numpy as np
import numpy.typing as npt

__version__: str
MAX_VARIABLES: int
MAX_POOL_VARIABLES: int

class Error(Exception):
    number: int
    file: str
    element: int
    offset: int
    line: int
    column: int
    variable: int
    token: str
    def __init__(self, message: str, number: int = ..., file: str = ..., element: int = ...,
                 offset: int = ..., line: int = ..., column: int = ..., variable: int = ...,
                 token: str = ...) -> None: ...

class BadNumberError(Error, ValueError): ...
class NotEnoughElementsError(Error, ValueError): ...
class FileError(Error, OSError): ...
class ArithmeticFault(Error, ArithmeticError): ...
class NoSpreadError(Error, ArithmeticError): ...
class BadSizeError(Error, ValueError): ...
class ArgumentError(Error, ValueError): ...

PathOrBytes = Union[str, bytes, os.PathLike[str]]

class SampleStats:
    n: int
    means: npt.NDArray[np.float64]
    sds: npt.NDArray[np.float64]
    corr: npt.NDArray[np.float64]
    size: Union[int, Fraction]
    exact_means: Tuple[Fraction, ...]
    exact_sds: Tuple[Fraction, ...]
    exact_corr: Tuple[Tuple[Fraction, ...], ...]
    exact_size: Fraction
    @property
    def bits_means(self) -> Tuple[bytes, ...]: ...
    @property
    def bits_sds(self) -> Tuple[bytes, ...]: ...
    @property
    def bits_corr(self) -> Tuple[Tuple[bytes, ...], ...]: ...
    @property
    def size16(self) -> int: ...

class PooledStats:
    n: int
    text: bytes
    means: Tuple[Decimal, ...]
    sds: Tuple[Decimal, ...]
    corr: Tuple[Tuple[Decimal, ...], ...]
    size: int
    mean_array: npt.NDArray[np.float64]
    sd_array: npt.NDArray[np.float64]
    corr_array: npt.NDArray[np.float64]

def read(path_or_bytes: PathOrBytes, n: Optional[int] = ...) -> SampleStats: ...
def pool_pair(a: SampleStats, b: SampleStats) -> SampleStats: ...
def pool(samples: Iterable[Union[PathOrBytes, SampleStats]], decimals: int = ...,
         n: Optional[int] = ...) -> PooledStats: ...
def format(totals: Union[SampleStats, PooledStats]) -> bytes: ...
def write(path: Union[str, os.PathLike[str]], totals: Union[SampleStats, PooledStats]) -> None: ...
