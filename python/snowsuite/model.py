"""The point and basin models in-process, through the model library.

    import snowsuite
    s = snowsuite.Settings.from_master("master.txt")      # or .from_toml("run.toml")
    s.param["rho"] = 300                                  # any setting, by name
    r = snowsuite.run(s)                                  # forcing from the settings' file
    r.output["SWE"].max()                                 # a DataFrame, as io.read_output gives
    later = snowsuite.run(s, forcing=next_season, state=r.state)   # continues where r ended

Settings hold every parameter, site value and option by name, in groups:
``param`` (the 22 or 25 model parameters), ``site``, ``coef`` (the
transmission coefficients and monthly temperature ranges), ``option``
(irad, and the basin's switches), ``start`` (the forcing header's clock and
step), ``state`` (its initial state) and ``header`` (nskip and the forcing
options); the basin's depletion curve is ``settings.curve``. The model runs
without the GIL: runs in threads of their own go in parallel.
"""

import os

import numpy as np
import pandas as pd

from . import io, paramfile, schema

try:
    from . import _model
except ImportError:
    _model = None

__all__ = ["Settings", "Result", "run", "run_points", "read_forcing", "ModelError", "POINT_FORCING", "BASIN_FORCING"]

# The forcing quantities of a run, in the order of a forcing file's record,
# as the model library's schema names them.
if getattr(_model, "has_model", False):
    POINT_FORCING = tuple(q[0] for q in _model.schema("point_forcing"))
    BASIN_FORCING = tuple(q[0] for q in _model.schema("basin_forcing"))
else:
    POINT_FORCING = ("ta", "prec", "ws", "rh", "dtr", "qsi", "qnet", "qg", "qli")
    BASIN_FORCING = ("ta", "prec", "ws", "rh", "dtr", "qsi", "qnet")

# The groups of settings, each an attribute of Settings.
_GROUPS = ("param", "site", "coef", "option", "start", "state", "header")


def _library():
    if _model is None or not getattr(_model, "has_model", False):
        raise ImportError("snowsuite was built without the model library's extension "
                          "(snowsuite._model): install pybind11-dev and python3-dev "
                          "(./setup) and build again")
    return _model


# What a run raises for bad input, with the programs' message: a ValueError.
ModelError = _model.InputError if _model is not None else ValueError


class _Group:
    """The settings of one group, by name: settings.param["rho"]."""

    def __init__(self, settings, group):
        self._settings = settings
        self._group = group

    def keys(self):
        return [n for n, g, _ in self._settings._names() if g == self._group]

    def __iter__(self):
        return iter(self.keys())

    def __len__(self):
        return len(self.keys())

    def __contains__(self, name):
        return name in self.keys()

    def _check(self, name):
        if name not in self.keys():
            raise KeyError(f"{name!r}: no setting of the group {self._group!r} of the "
                           f"{self._settings.model} model (it has {', '.join(self.keys())})")

    def __getitem__(self, name):
        self._check(name)
        return self._settings.get(name)

    def __setitem__(self, name, value):
        self._check(name)
        self._settings.set(name, value)

    def items(self):
        return [(n, self._settings.get(n)) for n in self.keys()]

    def values(self):
        return [self._settings.get(n) for n in self.keys()]

    def to_dict(self):
        return dict(self.items())

    def __repr__(self):
        return f"{self._group}{self.to_dict()!r}"


class Settings:
    """Every setting of a point or a basin run by name, and the files of the
    run (``files``: forcing and outputs, absolute paths)."""

    def __init__(self, model="point", native=None, files=None):
        lib = _library()
        if model not in ("point", "basin"):
            raise ValueError(f"model {model!r}: 'point' or 'basin'")
        self.model = model
        self._s = native if native is not None else (
            lib.PointSettings() if model == "point" else lib.BasinSettings())
        self.files = dict(files or {})
        # Console lines of the program's start-up about its files (the
        # basin's unused coefficients), which a run from these settings
        # does not repeat.
        self.notes = []
        for group in _GROUPS:
            setattr(self, group, _Group(self, group))

    def _names(self):
        return type(self._s).names()

    def names(self, group=None):
        """The settings' names, of one group or all."""
        return [n for n, g, _ in self._names() if group is None or g == group]

    def get(self, name):
        try:
            return self._s.get(name)
        except (IndexError, KeyError):
            raise KeyError(f"{name!r}: no setting of the {self.model} model") from None

    def set(self, name, value):
        try:
            self._s.set(name, float(value))
        except (IndexError, KeyError):
            raise KeyError(f"{name!r}: no setting of the {self.model} model") from None

    def __getitem__(self, name):
        return self.get(name)

    def __setitem__(self, name, value):
        self.set(name, value)

    @property
    def curve(self):
        """The basin's depletion curve: (ratio BAW/Wmax, covered fraction) points."""
        if self.model != "basin":
            raise AttributeError("a point run has no depletion curve")
        return list(self._s.curve)

    @curve.setter
    def curve(self, points):
        if self.model != "basin":
            raise AttributeError("a point run has no depletion curve")
        self._s.curve = [(float(r), float(a)) for r, a in points]

    def copy(self):
        return Settings(self.model, self._s.copy(), self.files)

    def to_dict(self):
        """Every setting by group and name."""
        return {g: {n: self.get(n) for n in self.names(g)}
                for g in dict.fromkeys(g for _, g, _ in self._names())}

    def __repr__(self):
        return f"<snowsuite.Settings of a {self.model} run: {len(self._names())} settings>"

    @classmethod
    def from_master(cls, path, model=None):
        """The settings a master file gives (point or basin, told by its
        content when not given), with the files it names resolved from the
        current folder, as the programs resolve them."""
        lib = _library()
        path = os.fspath(path)
        model = model or master_kind(path)
        if model == "point":
            files, native = lib.read_point_input(path)
        else:
            files, native = lib.read_basin_input(path)
        notes = list(files.pop("notes", []))
        # The files of the run; what the others held is in the settings now.
        run_files = ("forcing", "output") if model == "point" else ("forcing", "main", "detail")
        files = {k: os.path.abspath(files[k]) for k in run_files if files.get(k)}
        settings = cls(model, native, files)
        settings.notes = notes
        return settings

    @classmethod
    def from_toml(cls, path):
        """The settings of a TOML run file (see snowsuite.runfile)."""
        from . import runfile
        return runfile.load(path)

    def to_toml(self, path):
        from . import runfile
        runfile.save(self, path)


def master_kind(path):
    """"point" or "basin": a point master file holds five names and then,
    on the next line, irad (an integer); a basin master file seven names."""
    # What follows the fifth name, on the next line: irad, or the sixth name.
    _, (after, _, _) = paramfile.read_statements(path, [("name", 5), ("name", 1)])
    return "point" if (after[0] or "").lstrip("+-").isdigit() else "basin"


class Result:
    """A run's records and its end: ``output`` (a DataFrame of every record,
    as io.read_output gives the program's output file), for the basin also
    ``detail`` (the sub-steps); ``state`` (what the next run continues
    from); ``console`` (the lines the program would print)."""

    def __init__(self, output, state, console, detail=None):
        self.output = output
        self.detail = detail
        self.state = state
        self.console = console

    def __repr__(self):
        return f"<snowsuite.Result: {len(self.output)} steps>"


def _forcing_arrays(forcing, names):
    """A DataFrame, a dict of arrays or an xarray Dataset as {name: array}."""
    if forcing is None:
        return None
    if isinstance(forcing, pd.DataFrame):
        source = {c: forcing[c].to_numpy() for c in forcing.columns}
    elif hasattr(forcing, "data_vars"):
        source = {n: forcing[n].values for n in forcing.data_vars}
    else:
        source = dict(forcing)
    unknown = sorted(set(source) - set(names))
    if unknown:
        raise ValueError(f"forcing: no quantity {', '.join(map(repr, unknown))} (the forcing is "
                         f"{', '.join(names)})")
    return {n: np.ascontiguousarray(source[n], dtype=io.REAL) for n in names if n in source}


def read_forcing(settings):
    """The records of the settings' forcing file after its header, as the
    DataFrame run(forcing=) takes: one column per quantity, one row per
    record (the skipped ones included)."""
    path = settings.files.get("forcing")
    if not path:
        raise ValueError("the settings name no forcing file")
    if settings.model == "point":
        names, width = POINT_FORCING, 9
        after = paramfile.point_header_lines(path)
    else:
        names = BASIN_FORCING
        width = 8 if int(settings.get("layout")) == 2 else 7
        after = paramfile.lines_read(path, [("real", 5), ("real", 11), ("int", 1)])
    values = io._numbers(path, skip_lines=after)
    if values.size % width:
        raise ValueError(f"{path}: {values.size} values after the header are no whole records of "
                         f"{width}")
    return pd.DataFrame(values.reshape(-1, width)[:, :len(names)], columns=list(names))


def _frame(values, kind, names):
    return io._frame(values, io._columns(kind, names))


def run(settings, forcing=None, state=None, names="short", outputs=None):
    """Runs the settings' model over the forcing (a DataFrame or dict of
    arrays named ta, prec, ws, rh, dtr, qsi, qnet, qg, qli, one element per
    forcing record; None: the settings' forcing file), from the start state
    (a Result's state) or the settings' initial state. ``outputs``: the
    columns to keep (default all)."""
    lib = _library()
    forcing_file = settings.files.get("forcing", "")
    if forcing is None and not forcing_file:
        raise ValueError("no forcing: give forcing= or settings with a forcing file")
    if settings.model == "point":
        arrays = _forcing_arrays(forcing, POINT_FORCING)
        values, console, end = lib.run_point(settings._s, arrays, forcing_file, state)
        return Result(_chosen(_frame(values, "point", names), outputs), end, list(console))
    arrays = _forcing_arrays(forcing, BASIN_FORCING)
    main, detail, console, end = lib.run_basin(settings._s, arrays, forcing_file, state)
    return Result(_chosen(_frame(main, "basin", names), outputs), end, list(console),
                  detail=_chosen(_frame(detail, "basinfull", names), outputs, missing_ok=True))


def _chosen(frame, outputs, missing_ok=False):
    if outputs is None:
        return frame
    outputs = [outputs] if isinstance(outputs, str) else list(outputs)
    unknown = [o for o in outputs if o not in frame.columns]
    if unknown and not missing_ok:
        raise ValueError(f"no output {', '.join(map(repr, unknown))} (there are "
                         f"{', '.join(frame.columns)})")
    kept = frame[[o for o in outputs if o in frame.columns]]
    kept.attrs = {k: {c: v[c] for c in kept.columns if c in v} for k, v in frame.attrs.items()}
    return kept


def write_run(settings):
    """The run of the settings from their forcing file, writing the output
    files and the console lines the program writes for the same inputs.
    Gives 0 (the program's exit status)."""
    import sys
    lib = _library()
    files = settings.files
    sys.stdout.flush()
    if settings.model == "point":
        lib.write_point_run(settings._s, files["forcing"], files["output"])
    else:
        lib.write_basin_run(settings._s, files["forcing"], files["main"], files["detail"])
    return 0


def usable_cores():
    try:
        return len(os.sched_getaffinity(0))
    except AttributeError:
        return os.cpu_count() or 1


def _point_dims(forcing):
    dims = [d for d in forcing[POINT_FORCING[0]].dims if d != "time"]
    if not dims:
        dims = [d for d in forcing.dims if d != "time"]
    if not dims:
        raise ValueError("run_points: the forcing has no point dimension besides time")
    return dims


def _per_point_settings(settings, parameters, npoints):
    """One copy of the settings per point, with the values that vary by point."""
    varying = {}
    for name, value in (parameters or {}).items():
        settings.get(name)  # a name the model has
        v = np.asarray(getattr(value, "values", value), dtype=np.float64)
        if v.ndim == 0:
            settings = settings.copy()
            settings.set(name, float(v))
            continue
        v = v.reshape(-1)
        if v.size != npoints:
            raise ValueError(f"run_points: {name} has {v.size} values for {npoints} points")
        varying[name] = v
    natives = []
    for p in range(npoints):
        s = settings._s.copy()
        for name, v in varying.items():
            s.set(name, float(v[p]))
        natives.append(s)
    return natives


def _output_indices(outputs):
    names = [q.name for q in schema.quantities("point")]
    try:
        return [names.index(o) for o in outputs]
    except ValueError:
        bad = [o for o in outputs if o not in names]
        raise ValueError(f"run_points: no output {', '.join(map(repr, bad))} (the point "
                         f"output has {', '.join(names[4:])})") from None


def _step_times(settings, steps):
    start = pd.Timestamp(year=int(settings.get("year")), month=int(settings.get("month")),
                         day=int(settings.get("day"))) + pd.to_timedelta(float(settings.get("hour")), "h")
    dt = float(settings.get("dt"))
    first = int(settings.get("nskip")) + 1
    hours = (first + np.arange(steps)) * dt
    return pd.DatetimeIndex(start + pd.to_timedelta(np.rint(hours * 3600).astype(np.int64), "s"),
                            name="time")


def _run_block(natives, arrays, columns, threads):
    values, _ = _library().run_points(natives, arrays, columns, threads)
    return values


def run_points(settings, forcing, parameters=None, outputs=("SWE",), threads=None):
    """Runs the point model at every point of an xarray Dataset of forcing
    (variables ta, prec, ws, rh, dtr, qsi, qnet, qg, qli on (point..., time),
    any number of point dimensions: point, or y and x). ``parameters`` gives
    settings that vary by point ({name: array over the points}, or a
    scalar for all), as do variables of the forcing named as settings
    (``forcing["rho"]`` on the point dimensions; ``qg`` there is the measured
    ground heat flux, the site's goes in ``parameters``); the rest come from
    ``settings``. The points run on
    ``threads`` threads of the library (default: every usable core), the GIL
    released. Gives an xarray Dataset of the chosen ``outputs`` (short names)
    on (point..., time). With the forcing in Dask arrays the result is a
    Dask-backed Dataset: each block of points becomes one task, run on one
    thread of a Dask worker (of a cluster when one is in use)."""
    import xarray
    if settings.model != "point":
        raise ValueError("run_points runs the point model: give point settings")
    dims = _point_dims(forcing)
    # Variables of the forcing named as settings vary those settings by point
    # (qg is the forcing's measured ground heat flux; the site's qg goes in
    # parameters).
    names = set(settings.names()) - set(POINT_FORCING)
    parameters = {**{n: forcing[n].transpose(*dims) if set(forcing[n].dims) == set(dims) else forcing[n]
                     for n in forcing.data_vars if n in names}, **(parameters or {})}
    shape = [forcing.sizes[d] for d in dims]
    npoints = int(np.prod(shape))
    ntime = forcing.sizes["time"]
    present = [n for n in POINT_FORCING if n in forcing.data_vars]
    outputs = list(outputs)
    columns = _output_indices(outputs)
    natives = _per_point_settings(settings, parameters, npoints)
    steps = max(0, ntime - int(settings.get("nskip")))
    times = _step_times(settings, steps)
    threads = threads or usable_cores()
    chunked = any(forcing[n].chunks is not None for n in present)
    if not chunked:
        arrays = {n: _point_rows(forcing[n], dims, npoints, ntime) for n in present}
        values = _run_block(natives, arrays, columns, threads)
    else:
        values = _dask_run(forcing, present, dims, natives, columns, npoints, ntime, steps)
    return _points_dataset(values, outputs, dims, shape, forcing, times, xarray)


def _point_rows(variable, dims, npoints, ntime):
    """A forcing variable as (point, time) rows, or one row of time alone
    that every point shares."""
    if variable.dims == ("time",):
        return np.ascontiguousarray(variable.values, dtype=io.REAL).reshape(1, ntime)
    return np.ascontiguousarray(variable.transpose(*dims, "time").values,
                                dtype=io.REAL).reshape(npoints, ntime)


def _dask_run(forcing, present, dims, natives, columns, npoints, ntime, steps):
    """The points in blocks of the forcing's chunks along its first point
    dimension (the others whole), one task a block."""
    import dask
    import dask.array as da
    stacked = {n: (forcing[n].transpose(*dims, "time").data.reshape(npoints, ntime)
                   .rechunk({1: ntime}) if forcing[n].dims != ("time",)
                   else np.asarray(forcing[n].values, dtype=io.REAL).reshape(1, ntime))
               for n in present}
    first = next(a for a in stacked.values() if a.shape[0] == npoints)
    blocks = []
    start = 0
    for size in first.chunks[0]:
        part = {n: a[start:start + size] if a.shape[0] == npoints else a for n, a in stacked.items()}
        task = dask.delayed(_run_dask_block)(natives[start:start + size], part, columns)
        blocks.append(da.from_delayed(task, (size, steps, len(columns)), dtype=io.REAL))
        start += size
    return da.concatenate(blocks, axis=0)


def _run_dask_block(natives, arrays, columns):
    """One task: its block of points on the task's own thread (a Dask worker
    runs as many tasks at once as it has threads)."""
    arrays = {n: np.ascontiguousarray(a, dtype=io.REAL) for n, a in arrays.items()}
    return _run_block(natives, arrays, columns, 1)


def _points_dataset(values, outputs, dims, shape, forcing, times, xarray):
    quantities = schema.by_name("point")
    data = {}
    for k, name in enumerate(outputs):
        q = quantities[name]
        attrs = {"units": q.unit, "long_name": q.long_name, "label": q.label}
        if q.standard_name:
            attrs["standard_name"] = q.standard_name
        v = values[:, :, k].reshape(*shape, len(times))
        data[name] = xarray.Variable(dims + ["time"], v, attrs)
    coords = {d: forcing[d] for d in dims if d in forcing.coords}
    coords["time"] = times
    return xarray.Dataset(data, coords=coords)
