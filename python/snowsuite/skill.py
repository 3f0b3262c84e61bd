"""Skill of a point run against daily snow observations.

    python3 -m snowsuite.skill RUN OBS [--daily mean|HOUR] [--swe-column N|NAME]
                               [--depth-column N|NAME] [--rho KG_M3 | --param FILE]

RUN is a table written by pointtable (the plain one, not --csv) or the
model's output file itself (36 numbers per step), its steps in time order.
OBS is a file of daily observations, one day per line, in any order, in one
of two formats:

- text: year, month, day, then values in blank-separated columns; water
  equivalent in kg/m2 (column 7 by default, as in the Col de Porte file) and
  optionally snow depth in m (column 6);
- CSV (told by a comma in its first line, a header of column names): a
  column "date" (YYYY-MM-DD), the water equivalent in kg/m2 = mm in the
  column whose name starts with "swe" (date,swe_mm) and optionally the depth
  in m in one whose name starts with "depth"; --swe-column and
  --depth-column take a name or a number (the date is column 1).

A negative value or (CSV) an empty field is a missing one (the files use -99
or -9999): neither can be snow. A value that is no finite number (nan, inf)
is an error naming its line.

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
    _check_time_order(path, swe.index, table=first.split()[:1] == [b"Year"])
    return (swe * RHOW).rename("swe")


def _step_line(path, step, table):
    """The line a step starts on: a table's data row (after its header line,
    blank lines holding none), or the first number of a model output's step
    of 36."""
    if table:
        with open(path, encoding="utf-8", errors="replace") as f:
            rows = (n for n, text in enumerate(f, start=1) if n > 1 and text.strip())
            return next(itertools.islice(rows, step, None))
    return io._bad_token(path, step * len(io.POINT_LABELS))[0]


def _check_time_order(path, index, table):
    """Steps go forward in time: a run written backwards, or one step twice,
    would pair its days with other observations than its own."""
    back = np.flatnonzero(np.diff(index.asi8) <= 0)
    if back.size:
        k = int(back[0]) + 1
        how = "repeats the time of" if index[k] == index[k - 1] else "comes before"
        raise SkillError(f"{path} line {_step_line(path, k, table)}: the step ending {index[k]} {how} "
                         f"the step before it, ending {index[k - 1]}: the steps of a run go forward in time")


def _data_line(path, row):
    """The line number of data row `row` (0 first) of a file np.loadtxt read:
    blank lines and # comments hold no row."""
    with open(path, encoding="utf-8", errors="replace") as f:
        lines = (number for number, text in enumerate(f, start=1) if text.split("#", 1)[0].strip())
        return next(itertools.islice(lines, row, None))


def _text_fault(path):
    """What np.loadtxt stopped at, by the file's line: a word that is no
    number, or a row of another number of columns than the first (None when
    neither is found)."""
    width = None
    with open(path, encoding="utf-8", errors="replace") as f:
        for number, text in enumerate(f, start=1):
            words = text.split("#", 1)[0].split()
            if not words:
                continue
            for word in words:
                if not io._is_number(word):
                    return f'{path} line {number}: "{word}" is no number'
            if width is None:
                width = len(words)
            elif len(words) != width:
                return f"{path} line {number}: {len(words)} columns, the first row has {width}"
    return None


def _is_csv(path):
    """Whether the observations are CSV: a comma in the first line that is
    neither blank nor a comment."""
    with open(path, encoding="utf-8-sig", errors="replace") as f:
        for text in f:
            if text.split("#", 1)[0].strip():
                return "," in text
    return False


def _csv_column(path, names, want, prefix, what):
    """The index of a CSV column: `want` a name, a number (1 the first
    column) or None for the first whose name starts with `prefix`."""
    lower = [n.strip().lower() for n in names]
    if want is None:
        found = [k for k, n in enumerate(lower) if n.startswith(prefix)]
        if not found:
            return None
        return found[0]
    if isinstance(want, int) or str(want).isdigit():
        k = int(want) - 1
        if not 1 <= k < len(names):
            raise SkillError(f"{path}: {what} column {want}: the file has columns 2 to {len(names)} after "
                             "its date")
        return k
    if str(want).strip().lower() not in lower:
        raise SkillError(f'{path}: no column "{want}" in the header ({", ".join(names)})')
    return lower.index(str(want).strip().lower())


def _read_csv_obs(path, swe_column, depth_column):
    """Observations as CSV: a header of names, a "date" column of days
    (YYYY-MM-DD), values in kg/m2 and m; an empty field is missing."""
    import csv
    with open(path, encoding="utf-8-sig", errors="replace", newline="") as f:
        lines = [(n, text) for n, text in enumerate(f, start=1)
                 if text.strip() and not text.lstrip().startswith("#")]
    rows = [(n, row) for (n, _), row in zip(lines, csv.reader(text for _, text in lines))]
    if not rows:
        raise SkillError(f"{path}: no observations")
    (_, names), data = rows[0], rows[1:]
    lower = [c.strip().lower() for c in names]
    if "date" not in lower:
        raise SkillError(f'{path} line {rows[0][0]}: no column "date" in the header ({", ".join(names)}): '
                         "CSV observations have a date column of days, YYYY-MM-DD")
    date = lower.index("date")
    swe = _csv_column(path, names, swe_column, "swe", "the water equivalent")
    if swe is None:
        raise SkillError(f'{path}: no column of the water equivalent: name it "swe..." (swe_mm) or give '
                         "--swe-column")
    depth = _csv_column(path, names, depth_column, "depth", "the depth") if depth_column is not False else None
    if not data:
        raise SkillError(f"{path}: no observations")
    days, values, numbers = [], {"swe": [], "depth": []}, []
    for n, row in data:
        if len(row) != len(names):
            raise SkillError(f"{path} line {n}: {len(row)} fields, the header names {len(names)}")
        day = pd.to_datetime(row[date].strip(), format="%Y-%m-%d", errors="coerce")
        if pd.isna(day):
            raise SkillError(f'{path} line {n}: "{row[date]}" is no date (YYYY-MM-DD)')
        days.append(day)
        numbers.append(n)
        for key, k in (("swe", swe), ("depth", depth)):
            if k is None:
                continue
            text = row[k].strip()
            values[key].append(math.nan if text == "" else _finite(path, n, names[k], text))
    obs = pd.DataFrame({k: v for k, v in values.items() if v}, index=pd.DatetimeIndex(days))
    return obs, numbers


def _finite(path, line, name, text):
    try:
        v = float(text)
    except ValueError:
        raise SkillError(f'{path} line {line}: {name} "{text}" is no number') from None
    if not math.isfinite(v):
        raise SkillError(f'{path} line {line}: {name} "{text}" is no finite number: a missing value is '
                         "written as a negative number (-99) or left empty")
    return v


def read_obs(path, swe_column=None, depth_column=None):
    """Daily observations: a DataFrame indexed by day, in order, with "swe"
    (kg/m2) and, when a column is given, "depth" (m); missing values are NaN.
    A column is a number (text: 7 for the water equivalent by default) or, in
    a CSV file, also a name (by default the first named "swe..."; the depth
    column only when given, or True for the first named "depth...")."""
    if _is_csv(path):
        depth = None if depth_column is True else (depth_column if depth_column else False)
        obs, lines = _read_csv_obs(path, swe_column, depth)
        return _checked_obs(path, obs, lambda row: lines[row])
    swe_column = 7 if swe_column is None else swe_column
    if depth_column is True:
        depth_column = 6
    columns = [swe_column] + ([depth_column] if depth_column else [])
    if not all(isinstance(c, int) or str(c).isdigit() for c in columns):
        raise SkillError(f"{path}: a column of a text file is a number, not a name")
    columns = [int(c) for c in columns]
    swe_column = columns[0]
    depth_column = columns[1] if len(columns) > 1 else None
    for c in columns:
        if c < 4:
            raise SkillError(f"observation column {c}: the values are in columns 4 and up, after year, "
                             "month and day")
    try:
        with warnings.catch_warnings():
            warnings.filterwarnings("ignore", "loadtxt: input contained no data")
            raw = np.loadtxt(path, ndmin=2)
    except ValueError as e:
        raise SkillError(_text_fault(path) or f"{path}: {e}") from None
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
    obs = pd.DataFrame({"swe": raw[:, swe_column - 1]}, index=pd.DatetimeIndex(days))
    if depth_column:
        obs["depth"] = raw[:, depth_column - 1]
    for column, name in (("swe", f"column {swe_column}"), ("depth", f"column {depth_column}")):
        if column in obs:
            bad = np.flatnonzero(~np.isfinite(obs[column].to_numpy()))
            if bad.size:
                raise SkillError(f"{path} line {_data_line(path, bad[0])}: {name} = {obs[column].iloc[bad[0]]} "
                                 "is no finite number: a missing value is written as a negative number (-99)")
    return _checked_obs(path, obs, lambda row: _data_line(path, row))


def _checked_obs(path, obs, line):
    """Each day once; negative values are missing; in the order of the days.
    line(row) is the line of data row `row` (0 first)."""
    days = pd.Series(obs.index)
    again = np.flatnonzero(days.duplicated().to_numpy())
    if again.size:
        row = again[0]
        first = np.flatnonzero((days == days[row]).to_numpy())[0]
        raise SkillError(f"{path} line {line(row)}: {days[row]:%Y-%m-%d} again (first on line "
                         f"{line(first)})")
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


def run_skill(run, obs_path, how="mean", swe_column=None, depth_column=None, rho=None):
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


def _column(text):
    """A column option: a number, or a name (of a CSV column)."""
    if text is None:
        return None
    return int(text) if str(text).strip().isdigit() else text


def main(argv=None):
    p = argparse.ArgumentParser(
        prog="python3 -m snowsuite.skill",
        description="Skill of a point run against daily snow observations.",
        formatter_class=argparse.RawDescriptionHelpFormatter,
        epilog="observation formats:\n"
               "  text  year month day, then values in blank-separated columns (the Col de Porte\n"
               "        file): SWE in kg/m2 in column 7, depth in m in column 6 by default\n"
               "  CSV   a header line of names and a column \"date\" (YYYY-MM-DD), as date,swe_mm:\n"
               "        SWE in kg/m2 (mm) in the first column named swe..., depth in m in the\n"
               "        first named depth...; an empty field is missing\n"
               "A negative value is a missing one; nan or inf is an error naming its line.")
    p.add_argument("run", help="a pointtable table, or the model's output file")
    p.add_argument("obs", help="daily observations, text or CSV (below)")
    p.add_argument("--daily", type=_how, default="mean", metavar="mean|HOUR",
                   help="the daily simulated value: the day's mean (default) or the state at HOUR")
    p.add_argument("--swe-column", default=None, metavar="N|NAME",
                   help="column of the water equivalent in kg/m2 (text: default 7; CSV: a name or "
                        "number, default the first named swe...)")
    p.add_argument("--depth-column", default=None, metavar="N|NAME",
                   help="column of the snow depth in m (text: default 6; CSV: default the first named "
                        "depth...), compared with --rho or --param")
    g = p.add_mutually_exclusive_group()
    g.add_argument("--rho", type=float, metavar="KG_M3", help="the run's snow density")
    g.add_argument("--param", metavar="FILE", help="the run's parameter file, for its snow density rho")
    a = p.parse_args(argv)
    try:
        rho = paramfile.read_param(a.param)["rho"] if a.param else a.rho
        if rho is not None and not rho > 0:
            raise SkillError(f"the snow density must be above 0, found {rho:g}")
        r = run_skill(a.run, a.obs, a.daily, _column(a.swe_column),
                      _column(a.depth_column) if a.depth_column is not None else True, rho)
    except (SkillError, paramfile.ParamFileError, OSError) as e:
        print(f"skill: {e}", file=sys.stderr)
        return 1
    print(report(r))
    return 0


if __name__ == "__main__":
    # A reader that stops early (| head) ends the command quietly, as it ends any other.
    signal.signal(signal.SIGPIPE, signal.SIG_DFL)
    sys.exit(main())
