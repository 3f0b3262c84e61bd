"""Loading the suite's outputs into pandas and xarray.

Every loader of a model output or a table gives a pandas DataFrame with a
DatetimeIndex named ``time``, the end of each step as the models stamp it,
and one column per quantity of the model's reals as written (4-byte floats;
8-byte in a SNOW_REAL=double build), named by the schema's short names
(``"SWE"``, ``"Qh"``, ``"W"``, ``"Afrac"`` ...; snowsuite.schema), or with
``names="labels"`` by the labels the tables put over them (``"SWE(m)"``,
``"Qh(kJ/m2/hr)"``). ``frame.attrs`` holds each column's unit, label and long
name. The date columns Year, Month, Day and Hour become the index.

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
import warnings

import numpy as np
import pandas as pd

from . import schema

try:
    from . import _model
except ImportError:
    _model = None

# The model's real: 4 bytes, or 8 in a build with SNOW_REAL=double.
REAL = np.float64 if _model is not None and _model.real_bytes == 8 else np.float32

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
    year = np.asarray(year).astype(np.int64)
    month = np.asarray(month).astype(np.int64)
    day = np.asarray(day).astype(np.int64)
    months = (year - 1970) * 12 + (month - 1)
    first = months.astype("datetime64[M]").astype("datetime64[D]")
    length = (months + 1).astype("datetime64[M]").astype("datetime64[D]") - first
    bad = (month < 1) | (month > 12) | (day < 1) | (day > length.astype(np.int64))
    if bad.any():
        k = int(np.flatnonzero(bad)[0])
        raise ValueError(f"record {k + 1}: {year[k]}-{month[k]}-{day[k]} is no date")
    seconds = np.rint(np.asarray(hour, dtype=np.float64) * 3600).astype(np.int64)
    stamps = (first + (day - 1)).astype("datetime64[s]") + seconds.astype("timedelta64[s]")
    index = pd.DatetimeIndex(stamps.astype("datetime64[ns]"), name="time")
    offset, utc = _zone(utc_offset, longitude)
    if offset is None:
        return index
    if utc:
        return (index - offset).tz_localize("UTC")
    return index.tz_localize(datetime.timezone(offset))


def _columns(kind, names):
    """The column names of a kind of output: the schema's short names
    (names="short"), or the tables' labels (names="labels")."""
    if names == "short":
        return [q.name for q in schema.quantities(kind)]
    if names == "labels":
        return _KINDS[kind]
    raise ValueError(f"names={names!r}: 'short' (swe, qh, ...) or 'labels' (SWE(m), Qh(kJ/m2/hr), ...)")


def _record_index(values, utc_offset, longitude):
    """The index of records whose first four values are the date: by the
    extension without temporary arrays, else by numpy."""
    if _model is None or values.dtype != REAL or not values.flags.c_contiguous:
        return _time_index(values[:, 0], values[:, 1], values[:, 2], values[:, 3],
                           utc_offset, longitude)
    try:
        stamps = _model.stamps(values).view("datetime64[ns]")
    except ValueError as e:
        raise ValueError(str(e)) from None
    index = pd.DatetimeIndex(stamps, name="time", copy=False)
    offset, utc = _zone(utc_offset, longitude)
    if offset is None:
        return index
    if utc:
        return (index - offset).tz_localize("UTC")
    return index.tz_localize(datetime.timezone(offset))


def _frame(values, columns, utc_offset=None, longitude=None, index=None):
    """A frame of records (one row of all the record's values each): its date
    columns make the index, the rest the columns, without a copy of the values."""
    if index is None:
        index = _record_index(values, utc_offset, longitude)
    frame = pd.DataFrame(values[:, 4:], columns=columns[4:], index=index, copy=False)
    _describe(frame)
    return frame


def _describe(frame):
    """The schema's unit, label and long name of each column the schema
    knows, in frame.attrs ("units", "labels", "long_names": by column)."""
    known = {}
    for kind in ("basinfull", "basin", "point"):
        for q in schema.quantities(kind):
            known[q.name] = known[q.label] = q
    columns = [c for c in frame.columns if c in known]
    frame.attrs["units"] = {c: known[c].unit for c in columns}
    frame.attrs["labels"] = {c: known[c].label for c in columns}
    frame.attrs["long_names"] = {c: known[c].long_name for c in columns}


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


def _numbers_numpy(path, skip_lines):
    """The same as the extension's reader, in numpy, a block at a time (for a
    package without its extension): the array sized once from the first block."""
    size = os.path.getsize(path)
    out, n, rest = None, 0, b""
    with open(path, "rb") as f:
        for _ in range(skip_lines):
            f.readline()
        while True:
            block = f.read(1 << 22)
            data = rest + block
            if not data:
                break
            if block:
                cut = max(data.rfind(b"\n"), data.rfind(b" "))
                data, rest = data[:cut + 1], data[cut + 1:]
            else:
                rest = b""
            with warnings.catch_warnings():
                warnings.simplefilter("error", DeprecationWarning)
                try:
                    values = np.fromstring(data, dtype=REAL, sep=" ")
                except (DeprecationWarning, ValueError):
                    values = None
            if values is None or (values.size == 0 and data.strip()):
                _raise_bad_word(path, skip_lines, n)
            if out is None:
                out = np.empty(int(size / max(len(data), 1) * values.size * 1.02) + 1024, REAL)
            if n + values.size > out.size:
                out = np.resize(out, int((n + values.size) * 1.2))
            out[n:n + values.size] = values
            n += values.size
            if not block:
                break
    return out[:n] if out is not None else np.empty(0, REAL)


def _raise_bad_word(path, skip_lines, before):
    seen = 0
    with open(path, encoding="utf-8", errors="replace") as f:
        for number, line in enumerate(f, start=1):
            if number <= skip_lines:
                continue
            for word in line.split():
                if not _is_number(word):
                    raise ValueError(f"{path} line {number}: expected a real number, found {word!r}")
                seen += 1
    raise ValueError(f"{path}: a value after the first {before} is no real number")


def _is_number(word):
    try:
        float(word)
    except ValueError:
        return False
    return True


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


def _numbers(path, skip_lines=0):
    """Every number of a file after its header lines, in order, as the model's
    reals; line breaks carry no meaning."""
    if _model is not None:
        return _model.read_numbers(path, skip_lines)
    return _numbers_numpy(path, skip_lines)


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


def read_output(path, kind=None, utc_offset=None, longitude=None, names="short"):
    """A model output file as a DataFrame: kind "point" (snowpoint's output),
    "basin" (snowbasin's main output) or "basinfull" (its detailed output);
    told by the file's first lines when not given. The values are the
    model's reals as written (4-byte floats; 8-byte in a SNOW_REAL=double
    build), the columns the schema's short names (names="labels": the
    tables' labels)."""
    path = os.fspath(path)
    kind = kind or _sniff_kind(path)
    if kind not in _KINDS:
        raise ValueError(f"kind {kind!r}: 'point', 'basin' or 'basinfull'")
    n = len(_KINDS[kind])
    values = _numbers(path)
    if values.size % n:
        raise ValueError(f"{path}: {values.size} values are {values.size // n} whole records "
                         f"of {n} and {values.size % n} more: the file is cut short, or it is "
                         f"no {kind} output")
    return _frame(values.reshape(-1, n), _columns(kind, names), utc_offset, longitude)


def read_point(path, utc_offset=None, longitude=None, names="short"):
    """snowpoint's output file (36 values per step) as a DataFrame."""
    return read_output(path, "point", utc_offset, longitude, names)


def read_basin(path, utc_offset=None, longitude=None, names="short"):
    """snowbasin's main output file (29 values per forcing step) as a DataFrame."""
    return read_output(path, "basin", utc_offset, longitude, names)


def read_basin_detail(path, utc_offset=None, longitude=None, names="short"):
    """snowbasin's detailed output file (44 values per core sub-step) as a
    DataFrame; its time is the sub-step clock, which carries the site's
    solar-time shift."""
    return read_output(path, "basinfull", utc_offset, longitude, names)


def _last_line(path):
    with open(path, "rb") as f:
        f.seek(0, os.SEEK_END)
        size = f.tell()
        f.seek(max(0, size - 65536))
        lines = [line for line in f.read().decode("utf-8", "replace").splitlines() if line.strip()]
    return lines[-1] if lines else ""


def _table_columns(labels, names):
    """The columns of a table of other labels: each label's short name where
    the schema knows it (the point's names first), else the label."""
    if names == "labels":
        return labels
    _columns("point", names)  # the choice checked
    known = {}
    for kind in ("basinfull", "basin", "point"):
        known.update({q.label: q.name for q in schema.quantities(kind)})
    return [known.get(label, label) for label in labels]


def _csv_index(seconds, zone):
    index = pd.DatetimeIndex(pd.to_datetime(seconds, unit="s"), name="time")
    if zone == "Z":
        return index.tz_localize("UTC")
    if zone:
        sign = -1 if zone[0] == "-" else 1
        offset = datetime.timedelta(minutes=sign * (int(zone[1:3]) * 60 + int(zone[4:6])))
        return index.tz_localize(datetime.timezone(offset))
    return index


def _csv_numbers(path, n):
    """A CSV table's values (n a row, the time column apart) and its index."""
    if _model is not None:
        values, seconds, zone = _model.read_csv_numbers(path)
        if values.size % n:
            raise ValueError(f"{path}: the last row holds fewer than the {n} values of a "
                             "record: the table is cut short")
        return values.reshape(-1, n), _csv_index(seconds, zone)
    frame = pd.read_csv(path, float_precision="round_trip")
    index = pd.DatetimeIndex(pd.to_datetime(frame.pop("time")), name="time")
    return _floats(path, frame).to_numpy(dtype=REAL), index


def read_table(path, utc_offset=None, longitude=None, names="short"):
    """A table of pointtable, basintable or basinfulltable as a DataFrame:
    the plain table (labels, then one line of values per record) or the
    --csv table, whose time column carries its own zone. Columns as for
    read_output."""
    path = os.fspath(path)
    with open(path, encoding="utf-8", errors="replace") as f:
        header = f.readline()
    if header.startswith("time,"):
        if utc_offset is not None or longitude is not None:
            raise ValueError(f"{path}: a CSV table carries its time zone in its time column")
        labels = header.rstrip("\r\n").split(",")[1:]
        if labels[:4] != _DATE:
            raise ValueError(f"{path}: the header does not start with time,Year,Month,Day,Hour: "
                             "no table of the suite")
        values, index = _csv_numbers(path, len(labels))
        return _frame(values, _table_columns(labels, names), index=index)
    labels = header.split()
    if labels[:4] != _DATE:
        raise ValueError(f"{path}: the header does not start with Year Month Day Hour: "
                         "no table of the suite")
    values = _numbers(path, skip_lines=1)
    n = len(labels)
    if values.size % n or len(_last_line(path).split()) not in (0, n):
        raise ValueError(f"{path}: the last line holds fewer than the {n} values of a "
                         "record: the table is cut short")
    return _frame(values.reshape(-1, n), _table_columns(labels, names), utc_offset, longitude)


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


def load(path, **options):
    """Any of the suite's outputs, told by its content: a NetCDF file (an
    xarray Dataset), a table or a model output file (a DataFrame; options
    utc_offset, longitude and names as for read_output)."""
    path = os.fspath(path)
    with open(path, "rb") as f:
        start = f.read(4096)
    if start.startswith(b"\x89HDF") or start.startswith(b"CDF"):
        return read_netcdf(path)
    first = start.split(b"\n", 1)[0]
    if first.startswith(b"time,") or first.split()[:1] == [b"Year"]:
        return read_table(path, **options)
    return read_output(path, **options)
