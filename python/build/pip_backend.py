"""The build backend of `pip install .`: meson-python's, with a clear first
message where the interpreter that runs pip lacks what the build needs."""

import sys

try:
    import mesonpy as _backend
    import numpy  # noqa: F401  (the module needs it at run time)
    _missing = None
except ImportError as error:
    _backend = None
    _missing = error.name


def _refuse(*args, **kwargs):
    message = (
        f"bimix: {sys.executable} (Python {sys.version.split()[0]}) has no {_missing}, which building the "
        f"module needs.\n"
        f"  Debian's interpreter builds it: sudo apt-get install python3-mesonpy meson pybind11-dev python3-numpy "
        f"cmake ninja-build,\n"
        f"  then /usr/bin/python3 -m pip install --no-build-isolation .\n"
        f"  (or install meson-python, pybind11 and numpy for {sys.executable} itself).\n")
    sys.stderr.write(message)
    raise SystemExit(1)


if _backend is None:
    build_wheel = build_sdist = get_requires_for_build_wheel = get_requires_for_build_sdist = _refuse
    prepare_metadata_for_build_wheel = _refuse
else:
    build_wheel = _backend.build_wheel
    build_sdist = _backend.build_sdist
    get_requires_for_build_wheel = _backend.get_requires_for_build_wheel
    get_requires_for_build_sdist = _backend.get_requires_for_build_sdist
    if hasattr(_backend, "prepare_metadata_for_build_wheel"):
        prepare_metadata_for_build_wheel = _backend.prepare_metadata_for_build_wheel
