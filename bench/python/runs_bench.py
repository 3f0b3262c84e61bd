#!/usr/bin/env python3
"""Model runs from Python: in-process runs of the Col de Porte season against
today's path of a snowpoint process and its text output read back, and
run_points over many points, from one core to all.

    PYTHONPATH=build/python:python /usr/bin/python3 bench/python/runs_bench.py [RUNS] [POINTS]

RUNS (default 200) Col de Porte seasons each way, interleaved in rounds:
  in-process   snowsuite.run with the forcing in memory (what a calibration
               loop does), the output as a DataFrame;
  process      snowpoint started on the run's files, then its output read
               with snowsuite.io.read_output;
  process, text parsed as before  the same with the output's text parsed as
               the package's reader of version 1.0.0 parsed it (its words split,
               converted to 8-byte reals, the dates made an index by pandas).
Reported in runs per second per core of CPU time (user + system, the
children's included), and their ratio.

POINTS (default 10000) points of the Col de Porte season, each with its own
air temperature (the station's, warmer by up to 2 C) and the rest shared,
through run_points with 1 thread and with every usable core: points per
second of wall time and the speed-up (the machine may be shared: the
speed-up is what the cores free at the time give).
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time

import numpy as np
import pandas as pd

import snowsuite
from snowsuite import io, model, schema

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.abspath(os.path.join(HERE, "..", ".."))
BIN = os.path.join(ROOT, os.environ.get("BUILD_DIR", "build"), "bin")
EXAMPLE = os.path.join(ROOT, "examples", "coldeporte")


def program(name):
    path = os.environ.get(name.upper(), os.path.join(BIN, name))
    if not os.access(path, os.X_OK):
        sys.exit(f"runs_bench: {name} is not built ({path})")
    return path


def coldeporte(folder):
    """The Col de Porte example's run files in folder, its forcing made as
    its run script makes it."""
    for name in ("master.txt", "param.dat", "site.dat", "coef.dat", "met2csv.py"):
        shutil.copy(os.path.join(EXAMPLE, name), folder)
    os.makedirs(os.path.join(folder, "out"))
    subprocess.run([sys.executable, "met2csv.py", os.path.join(EXAMPLE, "data", "met.txt"),
                    "out/station.csv"], cwd=folder, check=True, stdout=subprocess.DEVNULL)
    subprocess.run([program("csv2forcing"), "--stamp", "end", "--longitude", "5.77",
                    "out/station.csv", "out/forcing.dat"], cwd=folder, check=True,
                   stdout=subprocess.DEVNULL)


def cpu():
    t = os.times()
    return t.user + t.system + t.children_user + t.children_system


def forcing_frame(path):
    values = np.loadtxt(path, skiprows=2, ndmin=2)
    return pd.DataFrame(values[:, :9], columns=model.POINT_FORCING)


def read_as_before(path):
    """A model output read as snowsuite 1.0.0's io.read_point read it."""
    with open(path, encoding="utf-8", errors="replace") as f:
        values = np.array(f.read().split(), dtype=np.float64).reshape(-1, 36)
    frame = pd.DataFrame(values, columns=[q.label for q in schema.quantities("point")])
    dates = pd.to_datetime(pd.DataFrame({"year": values[:, 0].astype(np.int64),
                                         "month": values[:, 1].astype(np.int64),
                                         "day": values[:, 2].astype(np.int64)}))
    seconds = np.rint(values[:, 3] * 3600).astype(np.int64)
    frame.index = pd.DatetimeIndex(dates + pd.to_timedelta(seconds, unit="s"), name="time")
    return frame.drop(columns=["Year", "Month", "Day", "Hour"])


def runs(folder, n):
    os.chdir(folder)
    settings = snowsuite.Settings.from_master("master.txt")
    frame = forcing_frame("out/forcing.dat")
    snowpoint = program("snowpoint")
    spent = {"in-process": 0.0, "process": 0.0, "process, text parsed as before": 0.0}
    for _ in range(n):
        t = cpu()
        r = snowsuite.run(settings, forcing=frame)
        spent["in-process"] += cpu() - t
        t = cpu()
        subprocess.run([snowpoint, "master.txt"], check=True, stdout=subprocess.DEVNULL)
        p = io.read_output("out/point.out")
        spent["process"] += cpu() - t
        t = cpu()
        subprocess.run([snowpoint, "master.txt"], check=True, stdout=subprocess.DEVNULL)
        read_as_before("out/point.out")
        spent["process, text parsed as before"] += cpu() - t
    assert r.output.equals(p), "the two paths differ"
    steps = len(p)
    print(f"Col de Porte season ({steps} steps), {n} runs each way, CPU time:")
    for name, s in spent.items():
        print(f"  {name:32s} {n / s:8.1f} runs/s per core  ({1000 * s / n:.2f} ms a run), "
              f"in-process {s / spent['in-process']:.1f}x faster")
    return settings, frame


def points(settings, frame, n):
    import xarray
    warming = np.linspace(0, 2, n)
    data = {name: ("time", frame[name].to_numpy(dtype=np.float32)) for name in model.POINT_FORCING
            if name != "ta"}
    data["ta"] = (("point", "time"), frame["ta"].to_numpy(dtype=np.float32)[None, :] + warming[:, None])
    ds = xarray.Dataset(data, coords={"point": np.arange(n)})
    cores = model.usable_cores()
    print(f"run_points, {n} points x {frame.shape[0]} records (SWE kept), wall time:")
    one = None
    for threads in sorted({1, 2, 4, 8, cores} - {k for k in (2, 4, 8) if k > cores}):
        part = ds.isel(point=slice(0, max(threads, n * threads // cores)))
        t = time.perf_counter()
        result = snowsuite.run_points(settings, part, threads=threads)
        rate = part.sizes["point"] / (time.perf_counter() - t)
        assert np.isfinite(result["SWE"].values).all()
        one = one or rate
        print(f"  {threads:2d} threads: {rate:8.0f} points/s over {part.sizes['point']} points, "
              f"speed-up {rate / one:5.1f} ({100 * rate / one / threads:.0f} % of linear)")


def main():
    n = int(sys.argv[1]) if len(sys.argv) > 1 else 200
    npoints = int(sys.argv[2]) if len(sys.argv) > 2 else 10000
    with tempfile.TemporaryDirectory() as folder:
        coldeporte(folder)
        settings, frame = runs(folder, n)
        if npoints:
            points(settings, frame, npoints)


if __name__ == "__main__":
    main()
