"""bimix.read: one sample from a file or from content."""

from __future__ import annotations

from typing import Any, Optional

from . import _bimix
from ._errors import error_of, warn_of
from ._sources import Source, content_of, path_bytes, source_of, variables_of
from ._stats import SampleStats


def read(source: Any = None, n: Optional[int] = None, *, content: Any = None,
         name: Optional[str] = None) -> SampleStats:
    """Reads a sample statistics file by the programs' rules: CR, CR LF or LF
    line ends (a lone LF is a separator), an empty line right after a number
    or Ctrl-Z ends the data, $ exponents (1E$10 is 10^16), what follows the
    sample size ignored (with a BimixWarning).

    source   a path as open takes it (str, bytes, os.PathLike), a binary file
             object (its bytes are read), or bytes-like content other than
             bytes (memoryview, bytearray); or give content=... instead
    n        the number of variables, 0 to 500; None: from the file's element
             count, (n + 1)^2
    content  the file's bytes (any bytes-like object)
    name     the name of content in messages

    Every value is held exactly (a value beyond binary64 reads, its float
    view is inf; one beyond the six-byte real raises ArithmeticFault 205 only
    when its six-byte view is asked for).  Errors: BadNumberError,
    NotEnoughElementsError, BadCountError, an OSError subclass (FileError).

    >>> import bimix
    >>> s = bimix.read("examples/sample1.txt")
    >>> s.n, s.size
    (3, 30)
    >>> bimix.read(content=b" 1.5 2\\r\\n 0.5 1\\r\\n 1 .3\\r\\n .3 1\\r\\n 10\\r\\n").means
    array([1.5, 2. ])
    """
    if (source is None) == (content is None):
        raise TypeError("read takes a source or content=..., exactly one of them")
    if content is not None:
        src = Source("content", content, content=content_of(content, "content"),
                     name=None if name is None else path_bytes(name, "name"))
    else:
        src = source_of(source, "source")
        if src.kind == "stats":
            raise TypeError("source is already a SampleStats")
        if name is not None:
            src = src._replace(name=path_bytes(name, "name"))
    return read_source(src, variables_of(n, _bimix.MAX_POOL_VARIABLES))


def read_source(src: Source, n: int) -> SampleStats:
    notes: list = []
    try:
        if src.kind == "path":
            handle = _bimix.Stats.read_path(src.path, n, notes)
        else:
            handle = _bimix.Stats.read_bytes(src.content, src.name, n, notes)
    except _bimix.LibraryError as failure:
        raise error_of(failure, src.given if src.kind == "path" else None) from None
    warn_of(notes)
    return SampleStats._of(handle)
