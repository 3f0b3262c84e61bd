"""One point-model run, for the tools that run the model many times
(calibration, ensembles).

A run is described by a `PointRun`: the forcing and coefficient files, the
radiation option and the parameter and site values. `run_point` runs it and
gives back what those tools read of it: the step stamps (when asked), the
water equivalent at the end of every step and the final mass balance error.

A run is made in one of two ways, and this module is the one place that
knows which:

- in this process, through the model library's Python extension
  (`snowsuite.model`, when it is built): the settings are read once per
  process and run, and no file is written per run;
- otherwise as a `snowpoint` process in a scratch folder: the parameter,
  site and master files are written there, the model writes its output
  there, and only the columns needed are read back.

A run that keeps its console lines (`console=`) is always a process, whose
output stays in its folder.
"""

import os
import subprocess
from dataclasses import dataclass

import numpy as np

from . import io, paramfile

OUTPUT = "point.out"
# snowpoint writes each step as three records: 13 values (the date first),
# 22 values (U, then SWE), and the mass balance error.
_RECORD_LINES = 3
_SWE_FIELD = 1


class RunError(Exception):
    pass


@dataclass
class PointRun:
    """What a run needs besides the values being varied. Picklable."""
    snowpoint: str
    forcing: str
    coef: str
    irad: int
    param: dict
    site: dict


@dataclass
class Steps:
    dates: np.ndarray  # (steps, 4): year, month, day, hour of the end of each step; None unless asked
    swe: np.ndarray  # m of water at the end of each step
    mass_error: float  # m, at the end of the run


def with_values(run, values):
    """The parameter and site dicts of `run` with `values` (name: value) put in."""
    param, site = dict(run.param), dict(run.site)
    for name, v in values.items():
        if name in param:
            param[name] = float(v)
        elif name in site:
            site[name] = float(v)
        else:
            raise RunError(f"{name}: not a parameter or site variable")
    return param, site


def write_inputs(run, param, site, folder, note=""):
    """The parameter, site and master files of a run in `folder`."""
    paramfile.write_param(os.path.join(folder, "param.dat"), param, note)
    paramfile.write_site(os.path.join(folder, "site.dat"), site, note)
    paramfile.write_master(os.path.join(folder, "master.txt"),
                           [run.forcing, OUTPUT, "param.dat", "site.dat", run.coef], run.irad)


def run_point(run, values, folder, dates=False, console=None):
    """Runs `run` with `values` (name: value); its Steps. `folder` is a
    scratch folder of the run's own; `console` names a file for the model's
    console lines (default: none kept)."""
    model = in_process_model()
    if model is not None and console is None:
        return _run_in_process(model, run, values, folder, dates)
    return _run_process(run, values, folder, dates, console)


def in_process_model():
    """snowsuite.model when its compiled extension is there, else None."""
    try:
        from . import model
        model._library()
    except (ImportError, AttributeError):
        return None
    return model


# Per process: the settings and forcing of each run, read once.
_base = {}


def _base_of(model, run, folder):
    key = (run.snowpoint, run.forcing, run.coef, run.irad, tuple(sorted(run.param.items())),
           tuple(sorted(run.site.items())))
    if key not in _base:
        # The run's own files, read as the program reads them; the master
        # names them by absolute paths (names are read from the current folder).
        folder = os.path.abspath(folder)
        write_inputs(run, run.param, run.site, folder)
        paramfile.write_master(os.path.join(folder, "master.txt"),
                               [run.forcing, os.path.join(folder, OUTPUT), os.path.join(folder, "param.dat"),
                                os.path.join(folder, "site.dat"), run.coef], run.irad)
        settings = model.Settings.from_master(os.path.join(folder, "master.txt"))
        _base[key] = (settings, model.read_forcing(settings))
    return _base[key]


def _run_in_process(model, run, values, folder, dates):
    settings, forcing = _base_of(model, run, folder)
    s = settings.copy()
    for name, v in values.items():
        if name not in run.param and name not in run.site:
            raise RunError(f"{name}: not a parameter or site variable")
        s.set(name, float(v))
    try:
        out = model.run(s, forcing=forcing).output
    except ValueError as e:
        raise RunError(f"the model: {e}") from None
    swe = out["SWE"].to_numpy(dtype=float)
    if not np.isfinite(swe).all():
        raise RunError(f"a water equivalent that is no number, step {int(np.argmin(np.isfinite(swe))) + 1}")
    stamps = None
    if dates:
        t = out.index
        stamps = np.column_stack([t.year, t.month, t.day, t.hour + t.minute / 60 + t.second / 3600]).astype(float)
    return Steps(stamps, swe, float(out["MassError"].iloc[-1]))


def _run_process(run, values, folder, dates, console):
    param, site = with_values(run, values)
    write_inputs(run, param, site, folder)
    out = open(console, "w", encoding="utf-8") if console else subprocess.DEVNULL
    try:
        done = subprocess.run([run.snowpoint, "master.txt"], cwd=folder, stdin=subprocess.DEVNULL,
                              stdout=out, stderr=subprocess.PIPE, text=True)
    finally:
        if console:
            out.close()
    if done.returncode != 0:
        raise RunError(f"snowpoint ended with status {done.returncode}: {done.stderr.strip()}")
    return read_steps(os.path.join(folder, OUTPUT), dates)


def read_steps(path, dates=False):
    """The water equivalent (and the stamps) of a snowpoint output file,
    reading no more of each step than that: the model writes each record on
    a line of its own."""
    with open(path, "rb") as f:
        lines = f.read().split(b"\n")
    if lines and lines[-1].strip() == b"":
        lines.pop()
    if not lines or len(lines) % _RECORD_LINES:
        raise RunError(f"{path}: {len(lines)} lines, not whole steps of {_RECORD_LINES} records")
    try:
        # Into the model's reals, as a run in this process hands them over:
        # the file holds their shortest decimals, which read back to them.
        swe = np.array([line.split(None, _SWE_FIELD + 1)[_SWE_FIELD] for line in lines[1::_RECORD_LINES]],
                       dtype=io.REAL).astype(float)
        mass_error = float(io.REAL(float(lines[-1])))
        stamps = (np.array([line.split(None, 4)[:4] for line in lines[0::_RECORD_LINES]], dtype=float)
                  if dates else None)
    except (ValueError, IndexError) as e:
        raise RunError(f"{path}: not a snowpoint output ({e})") from None
    if not np.isfinite(swe).all():
        raise RunError(f"{path}: a water equivalent that is no number, step {int(np.argmin(np.isfinite(swe))) + 1}")
    return Steps(stamps, swe, mass_error)
