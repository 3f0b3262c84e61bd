"""An ensemble of point runs: parameters spread over ranges, every set run
on Dask (or in this process), and one CSV of what each run made of the season.

    python3 -m snowsuite.ensemble N OUTDIR --example DIR --forcing FILE [--ranges FILE]
                                  [--keep-runs] [--workers N | --scheduler ADDRESS | --serial]
                                  [--snowpoint PATH] [--pointtable PATH]

The ranges table (examples/ensemble/ranges) names each varied parameter, its
file (param or site), its position there, its range and its scale (linear or
log). Run k takes point k of a Halton sequence, one prime base per parameter,
written to four significant digits: any N fills the ranges evenly and run k
has the same values whatever N is. These are the sets the job-list recipe
(examples/ensemble/make-runs) writes, and the CSV is the one its collect
writes:

    run,<varied names>,peak_swe_m,peak_date,meltout_date,mass_balance_error_m

By default only OUTDIR/ensemble.csv and OUTDIR/parameters.csv are kept (a
season's output is some 3 MB a run); --keep-runs keeps every run's folder
under OUTDIR/runs/ with its inputs, console.txt, point.out, point.table and
summary.csv.
"""

import argparse
import math
import os
import shutil
import signal
import sys
import tempfile

import numpy as np

from . import backend, engine, paramfile

PRIMES = (2, 3, 5, 7, 11, 13, 17, 19, 23, 29, 31, 37)
RESULTS = ("peak_swe_m", "peak_date", "meltout_date", "mass_balance_error_m")


class EnsembleError(Exception):
    pass


def halton(k, base):
    """Element k of the Halton sequence of `base`: the digits of k mirrored
    behind the point."""
    f, r = 1.0, 0.0
    while k > 0:
        f /= base
        r += f * (k % base)
        k //= base
    return r


def read_ranges(path):
    """The varied parameters: (name, file, position, low, high, scale)."""
    ranges = []
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, start=1):
            fields = line.split("#", 1)[0].split()
            if not fields:
                continue
            where = f"{path} line {number}"
            if len(fields) != 6:
                raise EnsembleError(f"{where}: expected name, file, position, low, high, scale")
            name, file, position, low, high, scale = fields
            if file not in ("param", "site"):
                raise EnsembleError(f"{where}: the file is param or site, not {file}")
            names = paramfile.PARAM_NAMES if file == "param" else paramfile.SITE_NAMES
            if not position.isdigit() or not 1 <= int(position) <= len(names):
                raise EnsembleError(f"{where}: no position {position} in the {file} file")
            try:
                low, high = float(low), float(high)
            except ValueError:
                raise EnsembleError(f"{where}: the range needs low < high, found {fields[3]} and {fields[4]}") \
                    from None
            if not low < high:
                raise EnsembleError(f"{where}: the range needs low < high, found {fields[3]} and {fields[4]}")
            if scale not in ("linear", "log"):
                raise EnsembleError(f"{where}: the scale is linear or log, not {scale}")
            if scale == "log" and low <= 0:
                raise EnsembleError(f"{where}: a log scale needs low > 0")
            ranges.append((name, names[int(position) - 1], low, high, scale))
    if not ranges:
        raise EnsembleError(f"{path}: no parameters to vary")
    if len(ranges) > len(PRIMES):
        raise EnsembleError(f"{path}: at most {len(PRIMES)} parameters can be varied")
    return ranges


def _g4(v):
    """Four significant digits, as C's %.4g writes them."""
    return format(v, ".4g")


def parameter_sets(ranges, n):
    """The texts of the varied values of runs 1 to n."""
    sets = []
    for k in range(1, n + 1):
        row = []
        for j, (_, _, low, high, scale) in enumerate(ranges):
            u = halton(k, PRIMES[j])
            v = math.exp(math.log(low) + u * (math.log(high) - math.log(low))) if scale == "log" \
                else low + u * (high - low)
            row.append(_g4(v))
        sets.append(row)
    return sets


def stamp(date):
    """YYYY-MM-DD HH:MM of a step's end (year, month, day, hour)."""
    minutes = int(date[3] * 60 + 0.5)
    return f"{int(date[0]):04d}-{int(date[1]):02d}-{int(date[2]):02d} {minutes // 60:02d}:{minutes % 60:02d}"


def _g6(v):
    # The six significant digits of the model's tables.
    return format(float(v), ".6g")


def summarise(steps):
    """Peak SWE (m), its date, the melt-out date and the final mass balance
    error of a run, as texts: the peak is the first step that reaches the
    season's largest SWE, the melt-out the end of the step after which no
    snow is left for the rest of the run (empty when snow is left at the end
    or none ever lay)."""
    swe = np.asarray([float(_g6(v)) for v in steps.swe])
    peak = int(np.argmax(swe))
    lying = np.flatnonzero(swe > 0)
    meltout = ""
    if lying.size and lying[-1] + 1 < len(swe):
        meltout = stamp(steps.dates[lying[-1] + 1])
    return [_g6(swe[peak]) if swe[peak] > 0 else "0", stamp(steps.dates[peak]) if swe[peak] > 0 else "",
            meltout, _g6(steps.mass_error)]


class Ensemble:
    """What every run needs; sent to the workers once."""

    def __init__(self, base, ranges, out, keep, pointtable):
        self.base = base
        self.names = [r[1] for r in ranges]
        self.out = out
        self.keep = keep
        self.pointtable = pointtable
        self.scratch = None


def run_one(ens, item):
    """(id, the result texts, None) of one run, or (id, None, the failure)."""
    k, texts = item
    rid = f"run-{k:04d}"
    values = {name: float(t) for name, t in zip(ens.names, texts)}
    try:
        param, site = backend.with_values(ens.base, values)
        if param["train"] <= param["tsnow"]:
            raise backend.RunError(f"train {param['train']:g} is not above tsnow {param['tsnow']:g}; narrow "
                                   "their ranges")
        if ens.keep:
            folder = os.path.join(ens.out, "runs", rid)
            os.makedirs(folder, exist_ok=True)
            steps = backend.run_point(ens.base, values, folder, dates=True,
                                      console=os.path.join(folder, "console.txt"))
            result = summarise(steps)
            if ens.pointtable:
                import subprocess
                subprocess.run([ens.pointtable, backend.OUTPUT, "point.table"], cwd=folder, check=True,
                               stdin=subprocess.DEVNULL, capture_output=True)
            with open(os.path.join(folder, "summary.csv"), "w", encoding="utf-8") as f:
                f.write(",".join(result) + "\n")
        else:
            scratch = ens.scratch if ens.scratch and os.path.isdir(ens.scratch) else None
            with tempfile.TemporaryDirectory(prefix="run-", dir=scratch) as folder:
                result = summarise(backend.run_point(ens.base, values, folder, dates=True))
        return rid, result, None
    except (backend.RunError, OSError, ValueError) as e:
        return rid, None, str(e)
    except Exception as e:  # a pointtable failure, with its message
        return rid, None, f"{type(e).__name__}: {e}"


def base_run(example, forcing, snowpoint):
    """The example's files as the base of every run; the forcing given."""
    master = os.path.join(example, "master.txt")
    if not os.path.isfile(master):
        raise EnsembleError(f"{master}: no point example to start from")
    if not os.path.isfile(forcing):
        raise EnsembleError(f"{forcing}: no forcing file")
    names, irad = paramfile.read_master(master)
    _, _, param, site, coef = (os.path.join(example, n) for n in names)
    return backend.PointRun(snowpoint, os.path.abspath(forcing), os.path.abspath(coef), irad,
                            paramfile.read_param(param), paramfile.read_site(site))


def run_ensemble(n, out, example, forcing, ranges_path, eng, snowpoint, pointtable=None, keep=False):
    """Runs the ensemble on the engine and writes its CSVs; the rows and the
    failures."""
    ranges = read_ranges(ranges_path)
    sets = parameter_sets(ranges, n)
    base = base_run(example, forcing, snowpoint)
    os.makedirs(out, exist_ok=True)
    out = os.path.abspath(out)
    if os.path.isdir(os.path.join(out, "runs")):
        shutil.rmtree(os.path.join(out, "runs"))
    header = ["run"] + [r[0] for r in ranges]
    with open(os.path.join(out, "parameters.csv"), "w", encoding="utf-8") as f:
        f.write(",".join(header) + "\n")
        for k, texts in enumerate(sets, start=1):
            f.write(",".join([f"run-{k:04d}"] + texts) + "\n")
    ens = Ensemble(base, ranges, out, keep, pointtable)
    ens.scratch = eng.scratch
    results = eng.map(run_one, list(enumerate(sets, start=1)), ens)
    failures = []
    rows = []
    for (rid, result, failure), texts in zip(results, sets):
        if failure is not None:
            failures.append((rid, failure))
            result = [""] * len(RESULTS)
        rows.append([rid] + texts + result)
    part = os.path.join(out, "ensemble.csv.part")
    with open(part, "w", encoding="utf-8") as f:
        f.write(",".join(header + list(RESULTS)) + "\n")
        for row in rows:
            f.write(",".join(row) + "\n")
    os.replace(part, os.path.join(out, "ensemble.csv"))
    return rows, failures


def main(argv=None):
    p = argparse.ArgumentParser(prog="python3 -m snowsuite.ensemble",
                                description="An ensemble of point runs with parameters spread over ranges.")
    p.add_argument("n", metavar="N", help="the number of runs")
    p.add_argument("out", metavar="OUTDIR", help="where ensemble.csv goes")
    p.add_argument("--example", required=True, metavar="DIR", help="the base inputs (a point master file's folder)")
    p.add_argument("--forcing", required=True, metavar="FILE", help="the forcing file of every run")
    p.add_argument("--ranges", metavar="FILE", help="the table of varied parameters "
                   "(default: examples/ensemble/ranges)")
    p.add_argument("--keep-runs", action="store_true",
                   help="keep every run's folder (inputs, output, table), some 3 MB a season")
    g = p.add_mutually_exclusive_group()
    g.add_argument("--workers", type=int, default=0, metavar="N",
                   help="workers of the local Dask cluster (default 0: one per core)")
    g.add_argument("--scheduler", metavar="ADDRESS", help="run on the Dask cluster of this scheduler")
    g.add_argument("--serial", action="store_true", help="run in this process, one run after the other")
    p.add_argument("--snowpoint", metavar="PATH", help="the snowpoint program (default: build/bin/snowpoint)")
    p.add_argument("--pointtable", metavar="PATH", help="the pointtable program, for --keep-runs")
    a = p.parse_args(argv)
    from .calibrate import CalibrationError, find_snowpoint

    here = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    ranges = a.ranges or os.path.join(here, "examples", "ensemble", "ranges")
    eng = None
    try:
        with engine.stop_on_signals():
            try:
                if not a.n.isdigit() or int(a.n) < 1:
                    raise EnsembleError(f"N must be a whole number of runs, 1 or more, not \"{a.n}\"")
                if a.workers < 0:
                    raise EnsembleError("--workers takes 0 (one per core) or more")
                snowpoint = find_snowpoint(a.snowpoint)
                pointtable = os.path.abspath(a.pointtable) if a.pointtable else None
                eng = engine.Engine(a.workers, a.scheduler, a.serial)
                with eng:
                    rows, failures = run_ensemble(int(a.n), a.out, a.example, a.forcing, ranges, eng, snowpoint,
                                                  pointtable, a.keep_runs)
            except (EnsembleError, CalibrationError, engine.EngineError, paramfile.ParamFileError,
                    backend.RunError, OSError) as e:
                print(f"ensemble: {e}", file=sys.stderr)
                return 1
    except engine.Stopped as s:
        engine.ignore_stop_signals()
        if eng is not None:
            eng.close()
        engine.end_by_signal("ensemble", s.signum, "the workers are stopped and the temporary folders removed")
    for rid, failure in failures[:3]:
        print(f"ensemble: {rid}: {failure}", file=sys.stderr)
    out = os.path.join(os.path.abspath(a.out), "ensemble.csv")
    if failures:
        print(f"ensemble: {len(failures)} run(s) without results: {' '.join(r for r, _ in failures)}",
              file=sys.stderr)
    print(f"ensemble: {len(rows)} runs summarised in {out}")
    return 1 if failures else 0


if __name__ == "__main__":
    signal.signal(signal.SIGPIPE, signal.SIG_DFL)
    sys.exit(main())
