"""Loading the suite's outputs into pandas and xarray.

Every loader of a model output or a table gives a pandas DataFrame with a
DatetimeIndex named ``time``, the end of each step as the models stamp it,
and one column per quantity, named by the labels the tables put over them
(``"SWE(m)"``, ``"Qh(kJ/m2/hr)"``, ``"W(m)"``, ``"Afrac"`` ...). The date
columns Year, Month, Day and Hour become the index.

    from snowsuite import io
    point = io.read_point("out/point.out")          # snowpoint's output
    basin = io.read_basin("out/basin.out")          # snowbasin's main output
    detail = io.read_basin_detail("out/basin_detail.out")
    table = io.read_table("out/point.table")        # pointtable, basintable, ...
    table = io.read_table("out/point.csv")          # ... or their --csv tables
    ds = io.read_netcdf("out/point.nc")             # snow2nc: an xarray Dataset
    anything = io.load("out/point.out")             # any of these, told by its content

The model files hold no time zone: their clock is the forcing file's (for
snowpoint the local solar time). Without a zone the index is naive. Given
``utc_offset`` (hours, or "+01:00": the run's clock is UTC + offset) it is
aware of that fixed offset; given ``longitude`` (degrees east: the run's
clock is the local solar time there, UTC + longitude/15 hours) it is in UTC.
A CSV table and a NetCDF file carry their zone themselves.
"""

import datetime
import itertools
import os

import numpy as np
import pandas as pd

__all__ = [
    "POINT_LABELS", "BASIN_LABELS", "BASIN_DETAIL_LABELS",
    "read_point", "read_basin", "read_basin_detail", "read_output",
    "read_table", "read_netcdf", "load",
]

_DATE = ["Year", "Month", "Day", "Hour"]

# snowpoint's 36 values per step; the basin's detailed records share the first 35.
_POINT_35 = _DATE + [
    "ATF-BC", "HRI", "Ta(C)", "P(m/hr)", "Ws(m/s)", "RH", "Qsi(kJ/m2/hr)",
    "Qli(kJ/m2/hr)", "Cos(Zen)", "Ub(kJ/m2)", "SWE(m)", "tausn", "Prain(m/hr)",
    "Psnow(m/hr)", "Albedo", "Qh(kJ/m2/hr)", "Qe(kJ/m2/hr)", "E(m)", "Melt(m/hr)",
    "Qm(kJ/m2/hr)", "Q(kJ/m2/hr)", "dM/dt(m/hr)", "Tave(C)", "Ts(C)", "CumP(m)",
    "CumE(m)", "CumMelt(m)", "NetRad(kJ/m2/hr)", "Smelt(m/hr)", "refDep(m)",
    "totRefDep(m)",
]
POINT_LABELS = _POINT_35 + ["MassError(m)"]
BASIN_LABELS = _DATE + [
    "surfacewaterinput", "snowevaporation", "areafractionsnow", "cump", "cume",
    "cummr", "ERRMBAL", "U(kJ/m2)", "W(m)", "tausn", "refdepth", "totalrefdepth",
    "Wmax", "areafrac", "meltflag", "Wtgt", "Wtgtmax", "Aftgt", "TA(C)", "P(m/hr)",
    "WS(m/s)", "Td(C)", "dtr(C)", "qsiobs(kj/m2/hr)", "qnetob(kj/m2/hr)",
]
BASIN_DETAIL_LABELS = _POINT_35 + [
    "BAW", "Afrac", "meltflag", "Wtgt", "Wtgtmax", "Wmax", "Aftgt", "BaSwin", "BaSub",
]

_KINDS = {"point": POINT_LABELS, "basin": BASIN_LABELS, "basinfull": BASIN_DETAIL_LABELS}

# Values on the first lines of each model file, as the models write them
# (one record a line): snowpoint 13, 22, 1; the basin's main file 29; its
# detailed file 13, 22, 9.
_FIRST_LINES = {(13, 22, 1): "point", (29,): "basin", (13, 22, 9): "basinfull"}


def _zone(utc_offset, longitude):
    """The fixed offset of the run's clock from UTC as a timedelta, and
    whether the index is to be in UTC; (None, False) without a zone."""
    if utc_offset is not None and longitude is not None:
        raise ValueError("give utc_offset or longitude, not both")
    if utc_offset is not None:
        if isinstance(utc_offset, str) and len(utc_offset) == 6 and utc_offset[3] == ":":
            sign = -1 if utc_offset[0] == "-" else 1
            minutes = sign * (int(utc_offset[1:3]) * 60 + int(utc_offset[4:6]))
        else:
            minutes = float(utc_offset) * 60
            if abs(minutes - round(minutes)) > 1e-6:
                raise ValueError(f"utc_offset {utc_offset}: an offset of hours and whole "
                                 "minutes; for a solar-time clock give longitude")
            minutes = int(round(minutes))
        return datetime.timedelta(minutes=minutes), False
    if longitude is not None:
        if not -180 <= float(longitude) <= 180:
            raise ValueError(f"longitude {longitude}: -180 to 180 degrees, east positive")
        # Solar time runs ahead of UTC by 4 minutes per degree east.
        return datetime.timedelta(seconds=round(float(longitude) * 240)), True
    return None, False


def _time_index(year, month, day, hour, utc_offset=None, longitude=None):
    """The stamps as a DatetimeIndex, to the nearest second. An hour beyond
    0 to 24 (the basin's sub-step clock keeps its solar-time shift out of the
    date) is carried into the date."""
    dates = pd.to_datetime(pd.DataFrame({"year": np.asarray(year, dtype=np.int64),
                                         "month": np.asarray(month, dtype=np.int64),
                                         "day": np.asarray(day, dtype=np.int64)}))
    seconds = np.rint(np.asarray(hour, dtype=np.float64) * 3600).astype(np.int64)
    index = pd.DatetimeIndex(dates + pd.to_timedelta(seconds, unit="s"), name="time")
    offset, utc = _zone(utc_offset, longitude)
    if offset is None:
        return index
    if utc:
        return (index - offset).tz_localize("UTC")
    return index.tz_localize(datetime.timezone(offset))


def _frame(values, labels, utc_offset=None, longitude=None):
    frame = pd.DataFrame(np.asarray(values, dtype=np.float64), columns=labels)
    frame.index = _time_index(frame["Year"], frame["Month"], frame["Day"], frame["Hour"],
                              utc_offset, longitude)
    return frame.drop(columns=_DATE)


def _bad_token(path, count):
    """The line and text of value number count + 1 of a file of numbers."""
    seen = 0
    with open(path, encoding="utf-8", errors="replace") as f:
        for number, line in enumerate(f, start=1):
            words = line.split()
            if seen + len(words) > count:
                return number, words[count - seen]
            seen += len(words)
    return None, None


def _is_number(word):
    try:
        float(word)
    except ValueError:
        return False
    return True


def _numbers(path):
    """Every number of a model output file, in order; line breaks carry no meaning."""
    with open(path, encoding="utf-8", errors="replace") as f:
        words = f.read().split()
    try:
        return np.array(words, dtype=np.float64)
    except ValueError:
        line, token = _bad_token(path, next(i for i, w in enumerate(words) if not _is_number(w)))
        raise ValueError(f"{path} line {line}: expected a real number, found {token!r}") from None


def _floats(path, frame):
    """A table's frame in float64; a value that is no number is an error
    naming its line (line 1 is the header; blank lines hold no record)."""
    try:
        return frame.astype(np.float64)
    except ValueError:
        pass
    bad = frame.apply(pd.to_numeric, errors="coerce").isna() & frame.notna()
    row = int(np.flatnonzero(bad.any(axis=1).to_numpy())[0])
    word = frame.iloc[row][bad.iloc[row]].iloc[0]
    with open(path, encoding="utf-8", errors="replace") as f:
        records = (number for number, text in enumerate(f, start=1) if number > 1 and text.strip())
        line = next(itertools.islice(records, row, None))
    raise ValueError(f"{path} line {line}: expected a real number, found {word!r}")


def _sniff_kind(path):
    counts = []
    with open(path, encoding="utf-8", errors="replace") as f:
        for line in f:
            if line.strip():
                counts.append(len(line.split()))
            if len(counts) == 3:
                break
    for first, kind in _FIRST_LINES.items():
        if tuple(counts[:len(first)]) == first:
            return kind
    raise ValueError(f"{path}: its first lines hold {counts} values, the layout of no "
                     "model output: give kind='point', 'basin' or 'basinfull'")


def read_output(path, kind=None, utc_offset=None, longitude=None):
    """A model output file as a DataFrame: kind "point" (snowpoint's output),
    "basin" (snowbasin's main output) or "basinfull" (its detailed output);
    told by the file's first lines when not given."""
    path = os.fspath(path)
    kind = kind or _sniff_kind(path)
    if kind not in _KINDS:
        raise ValueError(f"kind {kind!r}: 'point', 'basin' or 'basinfull'")
    labels = _KINDS[kind]
    values = _numbers(path)
    n = len(labels)
    if values.size % n:
        raise ValueError(f"{path}: {values.size} values are {values.size // n} whole records "
                         f"of {n} and {values.size % n} more: the file is cut short, or it is "
                         f"no {kind} output")
    return _frame(values.reshape(-1, n), labels, utc_offset, longitude)


def read_point(path, utc_offset=None, longitude=None):
    """snowpoint's output file (36 values per step) as a DataFrame."""
    return read_output(path, "point", utc_offset, longitude)


def read_basin(path, utc_offset=None, longitude=None):
    """snowbasin's main output file (29 values per forcing step) as a DataFrame."""
    return read_output(path, "basin", utc_offset, longitude)


def read_basin_detail(path, utc_offset=None, longitude=None):
    """snowbasin's detailed output file (44 values per core sub-step) as a
    DataFrame; its time is the sub-step clock, which carries the site's
    solar-time shift."""
    return read_output(path, "basinfull", utc_offset, longitude)


def _last_line(path):
    with open(path, "rb") as f:
        f.seek(0, os.SEEK_END)
        size = f.tell()
        f.seek(max(0, size - 65536))
        lines = [line for line in f.read().decode("utf-8", "replace").splitlines() if line.strip()]
    return lines[-1] if lines else ""


def read_table(path, utc_offset=None, longitude=None):
    """A table of pointtable, basintable or basinfulltable as a DataFrame:
    the plain table (labels, then one line of values per record) or the
    --csv table, whose time column carries its own zone."""
    path = os.fspath(path)
    with open(path, encoding="utf-8", errors="replace") as f:
        header = f.readline()
    if header.startswith("time,"):
        if utc_offset is not None or longitude is not None:
            raise ValueError(f"{path}: a CSV table carries its time zone in its time column")
        frame = pd.read_csv(path, float_precision="round_trip")
        time = pd.to_datetime(frame.pop("time"))
        frame.index = pd.DatetimeIndex(time, name="time")
        return _floats(path, frame.drop(columns=_DATE))
    labels = header.split()
    if labels[:4] != _DATE:
        raise ValueError(f"{path}: the header does not start with Year Month Day Hour: "
                         "no table of the suite")
    frame = _floats(path, pd.read_csv(path, sep=r"\s+", float_precision="round_trip"))
    if frame.shape[1] != len(labels) or len(_last_line(path).split()) not in (0, len(labels)):
        raise ValueError(f"{path}: the last line holds fewer than the {len(labels)} values of a "
                         "record: the table is cut short")
    frame.index = _time_index(frame["Year"], frame["Month"], frame["Day"], frame["Hour"],
                              utc_offset, longitude)
    return frame.drop(columns=_DATE)


def read_netcdf(path):
    """A NetCDF file of snow2nc or of a model's --netcdf as an xarray Dataset
    (times decoded, to the second). Its variables are the quantities under
    short names; their ``label`` attributes hold the labels the DataFrames
    use. The station's name and place are scalar coordinates."""
    import xarray
    ds = xarray.open_dataset(os.fspath(path))
    # Files of earlier versions held hours as reals, a few microseconds off
    # the second; the models' stamps are whole seconds.
    if "time" in ds.coords and np.issubdtype(ds["time"].dtype, np.datetime64) \
            and not np.issubdtype(ds["time"].encoding.get("dtype", np.int64), np.integer):
        ds = ds.assign_coords(time=ds.indexes["time"].round("s"))
    return ds


def load(path, **zone):
    """Any of the suite's outputs, told by its content: a NetCDF file (an
    xarray Dataset), a table or a model output file (a DataFrame)."""
    path = os.fspath(path)
    with open(path, "rb") as f:
        start = f.read(4096)
    if start.startswith(b"\x89HDF") or start.startswith(b"CDF"):
        return read_netcdf(path)
    first = start.split(b"\n", 1)[0]
    if first.startswith(b"time,") or first.split()[:1] == [b"Year"]:
        return read_table(path, **zone)
    return read_output(path, **zone)
