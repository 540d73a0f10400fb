"""What the calls take as a sample: a path as open takes it (str, bytes,
os.PathLike), content (a bytes-like object such as memoryview or bytearray,
or a binary file object, whose bytes are read), or a SampleStats; and the
checks of the arguments that every call shares."""

from __future__ import annotations

import operator
import os
from typing import Any, NamedTuple, Optional

from . import _bimix
from ._errors import ArgumentError
from ._stats import SampleStats


class Source(NamedTuple):
    """A sample to read: kind "path" (path: the file name's bytes), "content"
    (content: a flat memoryview of bytes, name: its name or None) or "stats"
    (stats: the sample); given: the object the caller gave."""
    kind: str
    given: Any
    path: bytes = b""
    content: Optional[memoryview] = None
    name: Optional[bytes] = None
    stats: Optional[SampleStats] = None


def path_bytes(path: Any, parameter: str) -> bytes:
    """A path as open takes it, as the bytes the system gets (os.fsencode);
    a NUL raises ValueError as open raises it."""
    try:
        name = os.fsencode(os.fspath(path))
    except TypeError:
        raise TypeError(f"{parameter} must be a path (str, bytes or os.PathLike), not {type(path).__name__}") \
            from None
    if b"\0" in name:
        raise ValueError("embedded null byte")
    if not name:
        raise ValueError(f"{parameter} is an empty path; give sys.stdin.buffer for standard input")
    return name


def content_of(data: Any, parameter: str) -> memoryview:
    """Bytes-like content as a flat memoryview of bytes."""
    try:
        view = memoryview(data)
    except TypeError:
        raise TypeError(f"{parameter} must be bytes-like content (memoryview, bytearray, bytes), "
                        f"not {type(data).__name__}") from None
    if not view.c_contiguous:
        view = memoryview(view.tobytes())
    return view.cast("B") if view.format != "B" or view.ndim != 1 else view


def source_of(item: Any, parameter: str) -> Source:
    """What a sample argument is."""
    if isinstance(item, SampleStats):
        return Source("stats", item, stats=item)
    if isinstance(item, (str, bytes, os.PathLike)):
        return Source("path", item, path=path_bytes(item, parameter))
    if hasattr(item, "read") and not isinstance(item, (memoryview, bytearray)):
        data = item.read()
        if isinstance(data, str):
            raise TypeError(f"{parameter} is a file opened in text mode: open it in binary mode ('rb')")
        name = getattr(item, "name", None)
        return Source("content", item, content=content_of(data, parameter),
                      name=os.fsencode(name) if isinstance(name, (str, bytes)) else None)
    try:
        return Source("content", item, content=content_of(item, parameter))
    except TypeError:
        raise TypeError(f"{parameter} must be a path (str, bytes, os.PathLike), a binary file object, bytes-like "
                        f"content or a SampleStats, not {type(item).__name__}") from None


def variables_of(n: Any, most: int, parameter: str = "n") -> int:
    """n as the library takes it: None for the file's own (-1), else 0..most."""
    if n is None:
        return _bimix.INFER
    if isinstance(n, bool):
        raise TypeError(f"{parameter} must be an int or None, not bool")
    try:
        value = operator.index(n)
    except TypeError:
        raise TypeError(f"{parameter} must be an int or None (the number of variables), not "
                        f"{type(n).__name__}") from None
    if not 0 <= value <= most:
        raise ArgumentError(f"{parameter} is {value}; the number of variables must be from 0 to {most}, or None "
                            f"to take it from the file")
    return value


def decimals_of(decimals: Any) -> int:
    """The decimals of an exact layout as an int (the library checks the range)."""
    if isinstance(decimals, bool):
        raise TypeError("decimals must be an int, not bool")
    try:
        return operator.index(decimals)
    except TypeError:
        raise TypeError(f"decimals must be an int, not {type(decimals).__name__}") from None
