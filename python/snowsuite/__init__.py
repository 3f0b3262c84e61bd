"""snowsuite: Python tools around the snow energy and mass balance programs.

Loading model outputs and tables into pandas and xarray, skill scores against
observations, calibration recipes, run files in TOML and, with the compiled
extension, the model itself in-process (``snowsuite.run``,
``snowsuite.run_points``).
"""

import os as _os
import pkgutil as _pkgutil

# The compiled extension of a build tree (build/python/snowsuite) joins the
# package of the source tree when that folder is on the path.
__path__ = _pkgutil.extend_path(__path__, __name__)


def _read_version():
    try:
        from ._version import __version__ as v
        return v
    except ImportError:
        pass
    # The source tree: the suite's one VERSION file, two folders up.
    here = _os.path.dirname(_os.path.abspath(__file__))
    with open(_os.path.join(here, "..", "..", "VERSION"), encoding="utf-8") as f:
        return f.readline().strip()


__version__ = _read_version()

_IN_PROCESS = ("Settings", "Result", "run", "run_points", "read_forcing", "ModelError")


def __getattr__(name):
    # The in-process model is loaded on first use, so that the loaders and the
    # skill scores work without the extension.
    if name in _IN_PROCESS:
        from . import model
        return getattr(model, name)
    raise AttributeError(f"module 'snowsuite' has no attribute {name!r}")
