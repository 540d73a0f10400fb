"""The exceptions and warnings of the package, made from the library's error
records: each kind of error is a class of its own, also a subclass of the
Python exception that means the same (ValueError, OSError and its subclasses
by errno, ArithmeticError, MemoryError), and its message is the library's
own one-line message."""

from __future__ import annotations

import os
from typing import Any, Dict, Optional

from . import _bimix

# The kinds of the library's errors (bimix_kind).
_BAD_NUMBER, _NOT_ENOUGH, _FILE, _ARITHMETIC, _NO_SPREAD, _BAD_SIZE, _BAD_ARGUMENT, _NO_MEMORY, _BAD_COUNT, \
    _INTERRUPTED, _MISMATCH, _INTERNAL, _BAD_VALUE, _BAD_TABLE, _BAD_STATE = range(1, 16)
_VALUE_PROBLEMS = {1: "not a number", 2: "missing", 3: "infinite"}
_OPERATIONS = {1: "open", 2: "read", 3: "close", 4: "create", 5: "write"}
_ENDINGS = {0: "end_of_file", 1: "empty_line", 2: "ctrl_z"}
_LEFTOVERS = {1: "complete", 2: "not_removed"}


class Error(Exception):
    """An error of the bimix library.  str(error) is its one-line message:

        'a.txt': line 3, column 15 (byte 42): element 9 of 16, correlation of
        variables 1 and 3 (matrix line 1, position 3): not a number: '1,5'

    Its attributes (0, '' or None where they do not apply):
      number     106 for a bad number; 200, 205, 207, 215 for a stop of
                 BimixD's arithmetic; the system's number of a file error
                 (101 for a full disk, as the programs number it)
      file       the name of the file the error is about
      sample     the 1-based sample of a pool or chain it is about
      index      the same counted from 0: the position in the iterable given
      element    the 1-based element (the count, for BadCountError)
      offset, line, column
                 where its token begins (the byte from 1; the line as an
                 editor shows it; the column in bytes from 1)
      token      the token as it was read (bytes)
      variables  the number of variables it was read for (-1: inferred)
      variable   the variable without spread (NoSpreadError)
      operation  'open', 'read', 'close', 'create' or 'write' (file errors)
      ending     what ended the data: 'end_of_file', 'empty_line', 'ctrl_z'
      leftover   'complete' where a write failed after the first changed
                 byte of the file it replaces and the complete new content
                 is in the temporary file leftover_path (the message's
                 second line says so), else None
    """

    number: int
    file: str
    sample: int
    index: Optional[int]
    element: int
    offset: int
    line: int
    column: int
    token: bytes
    variables: int
    variable: int
    operation: Optional[str]
    ending: Optional[str]
    leftover: Optional[str]
    leftover_path: str

    def __init__(self, message: str, **fields: Any) -> None:
        super().__init__(message)
        self._fields = dict(fields)
        defaults: Dict[str, Any] = {"number": 0, "file": "", "sample": 0, "element": 0, "offset": 0, "line": 0,
                                    "column": 0, "token": b"", "variables": -1, "variable": 0, "operation": None,
                                    "ending": None, "expected": 0, "leftover": None, "leftover_path": ""}
        defaults.update(fields)
        for name, value in defaults.items():
            setattr(self, name, value)
        self.index = self.sample - 1 if self.sample else None

    def __str__(self) -> str:
        return str(self.args[0]) if self.args else ""

    def __reduce__(self):  # type: ignore[override]
        return (_rebuild, (type(self), self.args[0], self._fields))


def _rebuild(cls: type, message: str, fields: Dict[str, Any]) -> "Error":
    error = cls.__new__(cls, message)
    cls.__init__(error, message, **fields)
    return error


class BadNumberError(Error, ValueError):
    """A token that is not a number of the files' syntax (106)."""


class NotEnoughElementsError(Error, ValueError):
    """The data end before the last element: the file is too short for the
    number of variables (ending says what ended the data)."""


class BadCountError(Error, ValueError):
    """The element count gives no number of variables: a file read without n
    whose count is not (n + 1)^2 for an n the call takes, or that holds more
    elements than the most variables have."""


class FileError(Error, OSError):
    """A file operation failed.  An OSError with errno, strerror and filename
    set, of the subclass that Python raises for that errno (FileNotFoundError,
    PermissionError, IsADirectoryError, ...); number is the library's number
    (the system's, but 101 for a full disk)."""

    def __init__(self, message: str, **fields: Any) -> None:
        system = fields.pop("system_number", 0)
        filename = fields.pop("filename", None)
        super().__init__(message, **fields)
        self._fields.update(system_number=system, filename=filename)
        self.errno = system or None
        self.strerror = os.strerror(system) if system else None
        self.filename = filename if filename is not None else (self.file or None)


class FileNotFound(FileError, FileNotFoundError):
    """A file or folder of the path does not exist (ENOENT)."""


class FileExists(FileError, FileExistsError):
    """The file exists (EEXIST)."""


class FilePermissionError(FileError, PermissionError):
    """The system refused the operation (EACCES, EPERM)."""


class FileIsAFolder(FileError, IsADirectoryError):
    """The path names a folder (EISDIR)."""


class FileNotAFolder(FileError, NotADirectoryError):
    """A part of the path is not a folder (ENOTDIR)."""


class FileBrokenPipe(FileError, BrokenPipeError):
    """The pipe's reader is gone (EPIPE)."""


class FileWouldBlock(FileError, BlockingIOError):
    """The file would block (EAGAIN)."""


class FileTimedOut(FileError, TimeoutError):
    """The operation timed out (ETIMEDOUT)."""


# Python's own choice of subclass for an errno, and ours beside it.
_FILE_CLASSES = {FileNotFoundError: FileNotFound, FileExistsError: FileExists, PermissionError: FilePermissionError,
                 IsADirectoryError: FileIsAFolder, NotADirectoryError: FileNotAFolder, BrokenPipeError: FileBrokenPipe,
                 BlockingIOError: FileWouldBlock, TimeoutError: FileTimedOut}


class ArithmeticFault(Error, ArithmeticError):
    """A stop of BimixD's arithmetic, number 200 (division by zero), 205 (a
    value beyond the six-byte real), 207 (an invalid operation) or 215 (a
    total sample size beyond 65535)."""


class NoSpreadError(Error, ArithmeticError):
    """A variable's pooled variance is 0, so its correlations are undefined
    (variable names it)."""


class BadSizeError(Error, ValueError):
    """A sample size that is not a whole number from 1 to 10^19 - 1, or a
    total size of 1 (no sample standard deviation)."""


class ArgumentError(Error, ValueError):
    """An argument out of range or of the wrong shape."""


class MismatchError(Error, ValueError):
    """Samples of different numbers of variables (variables, expected)."""


class OutOfMemory(Error, MemoryError):
    """Memory ran out."""


class InternalError(Error, RuntimeError):
    """A fault of the library itself; the message says what."""


class BadValueError(Error, ValueError):
    """A value of raw data that is not summed: not a number, a missing value
    (without drop_missing) or an infinity.  row is the 1-based row of the
    data given (element too), variable the 1-based variable, name its
    column's name, token its text and problem "not a number", "missing" or
    "infinite"."""

    @property
    def row(self) -> int:
        return self.element

    @property
    def name(self) -> str:
        return self._fields.get("detail", "")

    @property
    def problem(self) -> str:
        return _VALUE_PROBLEMS.get(self.number, "not a number")


class BadTableError(Error, ValueError):
    """A table of raw data that breaks its rules (its quoting, its fields'
    count, a column asked for that it lacks); line, column and offset say
    where."""


class BadStateError(Error, ValueError):
    """Bytes that are no summary state this library reads: not a state, a
    state of another version, or a damaged one (the message says which)."""


_KIND_CLASSES = {_BAD_NUMBER: BadNumberError, _NOT_ENOUGH: NotEnoughElementsError, _FILE: FileError,
                 _ARITHMETIC: ArithmeticFault, _NO_SPREAD: NoSpreadError, _BAD_SIZE: BadSizeError,
                 _BAD_ARGUMENT: ArgumentError, _NO_MEMORY: OutOfMemory, _BAD_COUNT: BadCountError,
                 _MISMATCH: MismatchError, _INTERNAL: InternalError, _BAD_VALUE: BadValueError,
                 _BAD_TABLE: BadTableError, _BAD_STATE: BadStateError}


class BimixWarning(UserWarning):
    """A finding of the library that is no error: a total sample size beyond
    BimixD's 16-bit counts (code 1), a number longer than 64 bytes read as two
    elements (2), numbers after the sample size, which are ignored (3).
    code, file, sample and element say which and where."""

    def __init__(self, message: str, code: int = 0, file: str = "", sample: int = 0, element: int = 0) -> None:
        super().__init__(message)
        self.code, self.file, self.sample, self.element = code, file, sample, element

    def __reduce__(self):  # type: ignore[override]
        return (type(self), (self.args[0], self.code, self.file, self.sample, self.element))


def error_of(failure: "_bimix.LibraryError", filename: Any = None) -> Exception:
    """The exception of a library error record; filename is the path object
    the caller gave, for an OSError's filename."""
    record = dict(failure.args[0])
    kind = record.pop("kind")
    message = record.pop("message")
    fields: Dict[str, Any] = {
        "number": record["number"], "file": os.fsdecode(record["file"]), "sample": record["sample"],
        "element": record["element"], "offset": record["offset"], "line": record["line"],
        "column": record["column"], "token": record["token"], "variables": record["variables"],
        "variable": record["variable"], "expected": record["expected"],
        "operation": _OPERATIONS.get(record["operation"]) if kind in (_FILE, _INTERRUPTED) else None,
        "ending": _ENDINGS.get(record["ending"]) if kind == _NOT_ENOUGH else None,
        "leftover": _LEFTOVERS.get(record["leftover"]), "leftover_path": os.fsdecode(record["leftover_path"]),
    }
    if kind in (_BAD_VALUE, _BAD_TABLE, _BAD_STATE):
        fields["detail"] = record["detail"]
    if kind == _FILE:
        system = record["system_number"]
        chosen = type(OSError(system, "")) if system else OSError
        cls = _FILE_CLASSES.get(chosen, FileError)
        return cls(message, system_number=system, filename=filename, **fields)
    if kind == _INTERRUPTED:
        # Only a signal handler's exception interrupts a call of the package;
        # it is raised itself.  Without one the call cannot have been asked to stop.
        return InternalError(message, **fields)
    return _KIND_CLASSES.get(kind, Error)(message, **fields)


def warn_of(notes: list, stacklevel: int = 3) -> None:
    """Gives the notes of a call as warnings (BimixWarning)."""
    import warnings
    for note in notes:
        file = os.fsdecode(note["file"])
        warnings.warn(BimixWarning(note["message"], note["code"], file, note["sample"], note["element"]),
                      stacklevel=stacklevel)

