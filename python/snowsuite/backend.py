"""One point-model run, for the tools that run the model many times
(calibration, ensembles).

A run is described by a `PointRun`: the forcing and coefficient files, the
radiation option and the parameter and site values. `run_point` runs it and
gives back what those tools read of it: the step stamps (when asked), the
water equivalent at the end of every step and the final mass balance error.

Today a run is a `snowpoint` process in a scratch folder: the parameter, site
and master files are written there, the model writes its output there, and
only the columns needed are read back. This function is the one place that
knows how a run is made; an in-process run of the model replaces its body
and nothing else.
"""

import os
import subprocess
from dataclasses import dataclass

import numpy as np

from . import paramfile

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
    """Runs `run` with `values` (name: value) in `folder`; its Steps.
    `console` names a file for the model's console lines (default: none kept)."""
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
        swe = np.array([line.split(None, _SWE_FIELD + 1)[_SWE_FIELD] for line in lines[1::_RECORD_LINES]],
                       dtype=float)
        mass_error = float(lines[-1])
        stamps = (np.array([line.split(None, 4)[:4] for line in lines[0::_RECORD_LINES]], dtype=float)
                  if dates else None)
    except (ValueError, IndexError) as e:
        raise RunError(f"{path}: not a snowpoint output ({e})") from None
    if not np.isfinite(swe).all():
        raise RunError(f"{path}: a water equivalent that is no number, step {int(np.argmin(np.isfinite(swe))) + 1}")
    return Steps(stamps, swe, mass_error)
