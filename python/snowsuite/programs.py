"""Where the suite's programs are: the one place every Python tool asks.

In order: the environment variable of the program's name in capitals
(``SNOWPOINT=/path/to/snowpoint``), the programs of the copy this package was
installed with (``cmake --install`` or ``pip install``), the build of the
source tree it lies in (``build/bin``, or ``$BUILD_DIR/bin``), the PATH.
"""

import os
import shutil

_HERE = os.path.dirname(os.path.abspath(__file__))


class ProgramNotFound(FileNotFoundError):
    pass


def _installed_bindir():
    """The installed copy's program folder, written at install time relative
    to this package; None in the source tree."""
    try:
        from ._install import BINDIR
    except ImportError:
        return None
    return os.path.normpath(os.path.join(_HERE, BINDIR))


def _source_build_bindir():
    root = os.path.dirname(os.path.dirname(_HERE))
    if not os.path.isfile(os.path.join(root, "CMakeLists.txt")):
        return None
    # BUILD_DIR as the run scripts take it: relative to the source tree.
    return os.path.join(root, os.environ.get("BUILD_DIR", "build"), "bin")


def _executable(path):
    return bool(path) and os.path.isfile(path) and os.access(path, os.X_OK)


def candidates(name):
    """The places looked at for program `name`, in order."""
    found = [os.environ.get(name.upper(), "")]
    for folder in (_installed_bindir(), _source_build_bindir()):
        if folder:
            found.append(os.path.join(folder, name))
    found.append(shutil.which(name) or "")
    return [c for c in found if c]


def find(name):
    """The absolute path of program `name` (``snowpoint``, ``pointtable``, ...)."""
    for c in candidates(name):
        if _executable(c):
            return os.path.abspath(c)
    raise ProgramNotFound(f"{name} not found (looked at ${name.upper()}, the installed copy's "
                          f"programs, the source tree's build/bin and the PATH): build it "
                          f"(cmake --build build) or set {name.upper()}=PATH")
