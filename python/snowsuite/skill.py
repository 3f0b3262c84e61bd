"""Skill of a point run against daily snow observations.

    python3 -m snowsuite.skill RUN OBS [--daily mean|HOUR] [--swe-column N]
                               [--depth-column N] [--rho KG_M3 | --param FILE]

RUN is a table written by pointtable (the plain one, not --csv) or the
model's output file itself (36 numbers per step). OBS is a file of daily
observations, one day per line, in any order: year, month, day, then values
in blank-separated columns; water equivalent in kg/m2 (column 7 by default,
as in the Col de Porte file) and optionally snow depth in m (column 6). A
negative value is a missing one (the files use -99 or -9999): neither can be
snow.

The figures:

- RMSE and bias (simulated less observed) of the daily water equivalent,
  over the days that both the run and the observations have;
- the peak water equivalent and its day (the first, when it lasts), of the
  run and of the observations, each over its own days;
- the melt-out day of each: the first day after its peak with less than
  5 kg/m2;
- with --rho or --param, the same RMSE and bias for snow depth, over the days
  that both have, the model's depth being its water equivalent at its one
  snow density rho.

The daily simulated value (--daily): by default the mean of the day's steps,
the like-for-like value for daily observations that stand for the whole day;
a step belongs to the day that holds its middle (the model stamps a step with
its end). --daily HOUR takes instead the state at that hour of the day: the
value at the end of the last step that ends at or before it, for observations
made at a fixed time. Days are days of the run's clock.
"""

import argparse
import itertools
import math
import signal
import sys
import warnings

import numpy as np
import pandas as pd

from . import io, paramfile

MELTOUT_THRESHOLD = 5.0  # kg/m2: less than this is no snow any more
RHOW = 1000.0  # kg/m3


class SkillError(Exception):
    pass


def read_run(path):
    """The run's water equivalent (kg/m2) by the end of each step, from a
    plain table of pointtable (a header line of labels) or from the model
    output, read by snowsuite.io."""
    try:
        with open(path, "rb") as f:
            first = f.readline()
        if first.startswith(b"time,"):
            raise SkillError(f"{path}: a --csv table, whose time may be UTC rather than the run's clock: "
                             "give the plain table or the model output")
        read = io.read_table if first.split()[:1] == [b"Year"] else io.read_point
        run = read(path, names="labels")
    except ValueError as e:
        raise SkillError(str(e)) from None
    if "SWE(m)" not in run.columns:
        raise SkillError(f'{path}: no column "SWE(m)" in the header')
    if run.empty:
        raise SkillError(f"{path}: the run has no steps")
    swe = run["SWE(m)"].astype(np.float64)
    unknown = ~np.isfinite(swe.to_numpy())
    if unknown.any():
        raise SkillError(f"{path}: the water equivalent of the step ending {swe.index[unknown][0]} is "
                         f"{swe[unknown].iloc[0]}, no number")
    return (swe * RHOW).rename("swe")


def _data_line(path, row):
    """The line number of data row `row` (0 first) of a file np.loadtxt read:
    blank lines and # comments hold no row."""
    with open(path, encoding="utf-8", errors="replace") as f:
        lines = (number for number, text in enumerate(f, start=1) if text.split("#", 1)[0].strip())
        return next(itertools.islice(lines, row, None))


def read_obs(path, swe_column=7, depth_column=None):
    """Daily observations: a DataFrame indexed by day, in order, with "swe"
    (kg/m2) and, when a column is given, "depth" (m); missing values are NaN."""
    columns = [swe_column] + ([depth_column] if depth_column else [])
    for c in columns:
        if c < 4:
            raise SkillError(f"observation column {c}: the values are in columns 4 and up, after year, "
                             "month and day")
    try:
        with warnings.catch_warnings():
            warnings.filterwarnings("ignore", "loadtxt: input contained no data")
            raw = np.loadtxt(path, ndmin=2)
    except ValueError as e:
        raise SkillError(f"{path}: {e}") from None
    if raw.shape[0] == 0:
        raise SkillError(f"{path}: no observations")
    if raw.shape[1] < max(columns):
        raise SkillError(f"{path}: {raw.shape[1]} columns, the observations need {max(columns)}")
    date = raw[:, :3]
    days = pd.to_datetime(pd.DataFrame({"year": date[:, 0], "month": date[:, 1], "day": date[:, 2]}),
                          errors="coerce")
    bad = np.flatnonzero(days.isna().to_numpy() | (date != np.floor(date)).any(axis=1))
    if bad.size:
        row = bad[0]
        raise SkillError(f'{path} line {_data_line(path, row)}: "{" ".join(f"{v:g}" for v in date[row])}" '
                         "is no date (year month day)")
    again = np.flatnonzero(days.duplicated().to_numpy())
    if again.size:
        row = again[0]
        first = np.flatnonzero((days == days[row]).to_numpy())[0]
        raise SkillError(f"{path} line {_data_line(path, row)}: {days[row]:%Y-%m-%d} again (first on line "
                         f"{_data_line(path, first)})")
    obs = pd.DataFrame({"swe": raw[:, swe_column - 1]}, index=pd.DatetimeIndex(days))
    if depth_column:
        obs["depth"] = raw[:, depth_column - 1]
    return obs.where(obs >= 0).sort_index()


def daily(steps, how="mean"):
    """Daily values of a series stamped with the end of each step: the mean of
    the steps whose middle falls in the day, or (how a number of hours) the
    value at the end of the last step ending at or before that hour."""
    if len(steps) > 1:
        dt = pd.Series(steps.index).diff().median()
    else:
        dt = pd.Timedelta(0)
    if how == "mean":
        middle = steps.index - dt / 2
        return steps.groupby(middle.floor("D")).mean()
    hour = pd.to_timedelta(float(how), unit="h")
    days = pd.DatetimeIndex(sorted(set((steps.index - hour).ceil("D"))))
    at = days + hour
    # Less than a step back: a run that ended earlier holds no state at the hour.
    tolerance = dt - pd.Timedelta(1, unit="ns") if dt > pd.Timedelta(0) else None
    values = steps.reindex(at, method="ffill", tolerance=tolerance)
    return pd.Series(values.to_numpy(), index=days).dropna()


def meltout(daily_swe):
    """The first day after the peak with less than 5 kg/m2, or None."""
    s = daily_swe.dropna()
    if s.empty:
        return None
    after = s[s.index > s.idxmax()]
    gone = after[after < MELTOUT_THRESHOLD]
    return gone.index[0] if len(gone) else None


def _errors(sim, obs):
    both = pd.concat([sim, obs], axis=1, keys=["sim", "obs"]).dropna()
    e = both["sim"] - both["obs"]
    if e.empty:
        return math.nan, math.nan, 0
    return float(np.sqrt((e**2).mean())), float(e.mean()), int(e.size)


def skill(sim_swe, obs, sim_depth=None):
    """The figures of a daily simulated water equivalent (kg/m2) against the
    observations of read_obs, as a dict; with a daily simulated depth (m),
    also its RMSE and bias."""
    sim = sim_swe.dropna()
    o = obs["swe"].dropna()
    both_days = sim.index.intersection(o.index)
    if both_days.empty:
        raise SkillError("the run and the observations have no day in common")
    rmse, bias, n = _errors(sim, o)
    r = {
        "rmse": rmse,
        "bias": bias,
        "days": n,
        "peak": float(sim.max()),
        "peak_day": sim.idxmax(),
        "obs_peak": float(o.max()),
        "obs_peak_day": o.idxmax(),
        "meltout": meltout(sim),
        "obs_meltout": meltout(o),
    }
    r["meltout_error"] = ((r["meltout"] - r["obs_meltout"]).days
                          if r["meltout"] is not None and r["obs_meltout"] is not None else None)
    if sim_depth is not None and "depth" in obs:
        r["depth_rmse"], r["depth_bias"], r["depth_days"] = _errors(sim_depth.dropna(), obs["depth"].dropna())
    return r


def run_skill(run, obs_path, how="mean", swe_column=7, depth_column=None, rho=None):
    """skill() of a run file against an observation file."""
    steps = read_run(run)
    obs = read_obs(obs_path, swe_column, depth_column if rho else None)
    sim = daily(steps, how)
    depth = sim / rho if rho else None  # kg/m2 over kg/m3: m of snow
    return skill(sim, obs, depth)


def _day(d):
    return "none" if d is None else f"{d:%Y-%m-%d}"


def report(r):
    """The figures as the lines the command prints."""
    lines = [
        f"SWE RMSE:   {r['rmse']:.1f} kg/m2 over {r['days']} days",
        f"SWE bias:   {r['bias']:+.1f} kg/m2 (simulated less observed)",
        f"peak SWE:   {r['peak']:.0f} kg/m2 on {_day(r['peak_day'])} "
        f"(observed {r['obs_peak']:.0f} kg/m2 on {_day(r['obs_peak_day'])})",
    ]
    melt = f"melt-out:   {_day(r['meltout'])} (observed {_day(r['obs_meltout'])}"
    if r["meltout_error"] is not None:
        e = r["meltout_error"]
        melt += f", {e:+d} day{'' if abs(e) == 1 else 's'}"
    lines.append(melt + ")")
    if "depth_rmse" in r:
        lines.append(f"depth RMSE: {r['depth_rmse']:.3f} m, bias {r['depth_bias']:+.3f} m over {r['depth_days']} days")
    return "\n".join(lines)


def _how(text):
    if text == "mean":
        return text
    try:
        hour = float(text)
    except ValueError:
        raise argparse.ArgumentTypeError(f'takes mean or an hour of the day, found "{text}"') from None
    if not 0 <= hour <= 24:
        raise argparse.ArgumentTypeError(f"takes an hour from 0 to 24, found {text}")
    return hour


def main(argv=None):
    p = argparse.ArgumentParser(prog="python3 -m snowsuite.skill",
                                description="Skill of a point run against daily snow observations.")
    p.add_argument("run", help="a pointtable table, or the model's output file")
    p.add_argument("obs", help="daily observations: year month day, then values in columns")
    p.add_argument("--daily", type=_how, default="mean", metavar="mean|HOUR",
                   help="the daily simulated value: the day's mean (default) or the state at HOUR")
    p.add_argument("--swe-column", type=int, default=7, metavar="N",
                   help="column of the water equivalent in kg/m2 (default 7)")
    p.add_argument("--depth-column", type=int, default=6, metavar="N",
                   help="column of the snow depth in m (default 6), compared with --rho or --param")
    g = p.add_mutually_exclusive_group()
    g.add_argument("--rho", type=float, metavar="KG_M3", help="the run's snow density")
    g.add_argument("--param", metavar="FILE", help="the run's parameter file, for its snow density rho")
    a = p.parse_args(argv)
    try:
        rho = paramfile.read_param(a.param)["rho"] if a.param else a.rho
        if rho is not None and not rho > 0:
            raise SkillError(f"the snow density must be above 0, found {rho:g}")
        r = run_skill(a.run, a.obs, a.daily, a.swe_column, a.depth_column, rho)
    except (SkillError, paramfile.ParamFileError, OSError) as e:
        print(f"skill: {e}", file=sys.stderr)
        return 1
    print(report(r))
    return 0


if __name__ == "__main__":
    # A reader that stops early (| head) ends the command quietly, as it ends any other.
    signal.signal(signal.SIGPIPE, signal.SIG_DFL)
    sys.exit(main())
