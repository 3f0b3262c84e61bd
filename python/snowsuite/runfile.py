"""Run files in TOML: every setting of a point or basin run by name, and the
run's files, relative to the run file's folder.

    model = "point"                  # or "basin"
    [files]
    forcing = "out/forcing.dat"      # its records after its header are the forcing
    output = "out/point.out"         # the basin: main, detail
    [param]                          # the 22 (basin: 25) model parameters
    train = 3.0
    ...
    [site] ... [coef] ... [option] ... [start] ... [state] ... [header] ...
    [curve]                          # the basin's depletion curve
    points = [[0.0, 0.0], [1.0, 1.0]]

The forcing file's own header is not read: the run's clock, step, initial
state and header options are the settings of [start], [state] and [header].
Reals are written in the shortest form that reads back as the same model
real. Read with Python's tomllib, written with tomli_w (Debian
python3-tomli-w).
"""

import os
import tempfile
import tomllib

import numpy as np

from . import model, paramfile

# The files of a run, by model: the forcing first.
_FILES = {"point": ("forcing", "output"), "basin": ("forcing", "main", "detail")}


class RunFileError(ValueError):
    pass


def _shortest(value, integer):
    """A setting's value for TOML: an int, or the float whose repr is the
    shortest decimal of the model's real."""
    if integer:
        return int(value)
    if paramfile._model is not None and paramfile._model.real_bytes == 8:
        return float(value)
    return float(str(np.float32(value)))


def settings_dict(settings, folder):
    """The settings as the TOML document's tables, files relative to folder."""
    doc = {"model": settings.model, "files": {}}
    for name in _FILES[settings.model]:
        path = settings.files.get(name)
        if path:
            doc["files"][name] = os.path.relpath(path, folder)
    for name, group, integer in settings._names():
        doc.setdefault(group, {})[name] = _shortest(settings.get(name), integer)
    if settings.model == "basin":
        doc["curve"] = {"points": [[_shortest(r, False), _shortest(a, False)]
                                   for r, a in settings.curve]}
    return doc


_HEADER = """\
# A snowsuite run file ({model} model): `snowsuite run` runs it, `snowsuite
# settings to-master` turns it into the program's files. Paths are relative to
# this file's folder; docs/python.md lists every setting with its unit and
# meaning (units of the settings).
"""


def toml_text(settings, folder="."):
    import tomli_w
    doc = settings_dict(settings, os.path.abspath(folder))
    return _HEADER.format(model=settings.model) + tomli_w.dumps(doc)


def write_text_atomically(path, text):
    """Writes a file through a temporary file beside it, renamed at the end:
    a failed write leaves the old file as it was."""
    path = os.path.abspath(path)
    fd, temporary = tempfile.mkstemp(dir=os.path.dirname(path), prefix=".snowsuite-")
    try:
        with os.fdopen(fd, "w", encoding="utf-8") as f:
            f.write(text)
        os.replace(temporary, path)
    except BaseException:
        if os.path.exists(temporary):
            os.unlink(temporary)
        raise


def save(settings, path):
    write_text_atomically(path, toml_text(settings, os.path.dirname(os.path.abspath(path))))


def from_master(master, basin=None):
    """The settings of a master file and the files it names (resolved from
    the current folder, as the programs resolve them)."""
    kind = None if basin is None else ("basin" if basin else "point")
    return model.Settings.from_master(master, kind)


def load(path):
    """The Settings of a TOML run file."""
    path = os.fspath(path)
    try:
        with open(path, "rb") as f:
            doc = tomllib.load(f)
    except tomllib.TOMLDecodeError as e:
        raise RunFileError(f"{path}: {e}") from None
    kind = doc.get("model")
    if kind not in _FILES:
        raise RunFileError(f'{path}: model = "point" or "basin" is missing')
    settings = model.Settings(kind)
    folder = os.path.dirname(os.path.abspath(path))
    files = doc.get("files", {})
    for name, value in files.items():
        if name not in _FILES[kind]:
            raise RunFileError(f"{path}: [files] {name}: no file of a {kind} run "
                               f"(it has {', '.join(_FILES[kind])})")
        settings.files[name] = os.path.normpath(os.path.join(folder, value))
    groups = {}
    for name, group, _ in settings._names():
        groups.setdefault(group, []).append(name)
    for group, names in groups.items():
        table = doc.get(group, {})
        for name in table:
            if name not in names:
                raise RunFileError(f"{path}: [{group}] {name}: no setting of a {kind} run "
                                   f"(the group holds {', '.join(names)})")
        missing = [n for n in names if n not in table]
        if missing:
            raise RunFileError(f"{path}: [{group}] has no value for {', '.join(missing)}")
        for name in names:
            value = table[name]
            if isinstance(value, bool) or not isinstance(value, (int, float)):
                raise RunFileError(f"{path}: [{group}] {name} = {value!r}: a number is expected")
            try:
                settings.set(name, value)
            except ValueError as e:
                raise RunFileError(f"{path}: [{group}] {name} = {value!r}: {e}") from None
    unknown = set(doc) - set(groups) - {"model", "files", "curve"}
    if unknown:
        raise RunFileError(f"{path}: no table {', '.join(sorted(unknown))} in a run file")
    if kind == "basin":
        points = doc.get("curve", {}).get("points")
        if not points:
            raise RunFileError(f"{path}: [curve] points = [[ratio, fraction], ...] is missing")
        settings.curve = points
    return settings


# --------------------------------------------------------------- to-master

def _quoted(name):
    return "'" + name.replace("'", "''") + "'"


def _number(value, integer=False):
    return str(int(value)) if integer else paramfile._number(value)


def _records_after_header(path, statements):
    """The text of a forcing file after its header's statements, as it is."""
    after = (paramfile.point_header_lines(path) if statements == "point"
             else paramfile.lines_read(path, statements))
    with open(path, "rb") as f:
        data = f.read()
    # The header's lines are skipped in the file's own bytes: LF, CRLF or a
    # CR alone ends each.
    pos = 3 if data.startswith(b"\xef\xbb\xbf") else 0
    for _ in range(after):
        lf = data.find(b"\n", pos)
        cr = data.find(b"\r", pos)
        if cr >= 0 and (lf < 0 or cr < lf):
            pos = cr + 2 if data[cr + 1:cr + 2] == b"\n" else cr + 1
        elif lf >= 0:
            pos = lf + 1
        else:
            return b""
    return data[pos:]


def _point_header(s):
    g = s.get
    return (f"{int(g('month'))} {int(g('day'))} {int(g('year'))} {_number(g('hour'))} "
            f"{_number(g('dt'))} {_number(g('U'))} {_number(g('W'))} {_number(g('tausn'))} "
            f"{_number(g('ts0'))}\n{int(g('nskip'))} {int(g('condmethod'))} {int(g('iqgopt'))}\n")


def _basin_header(s):
    g = s.get
    state = " ".join(_number(g(n)) for n in s.names("state"))
    return (f"{int(g('month'))} {int(g('day'))} {int(g('year'))} {_number(g('hour'))} "
            f"{_number(g('dt'))}\n{state}\n{int(g('nskip'))}\n")


def to_master(settings, folder):
    """Writes the program's files of the settings into folder: master.txt,
    param.dat, site.dat, coef.dat (the basin also curve.dat) and forcing.dat,
    the forcing file's records under a header of the settings. Run them
    from that folder: cd folder && snowpoint master.txt."""
    os.makedirs(folder, exist_ok=True)
    folder = os.path.abspath(folder)
    forcing = settings.files.get("forcing")
    if not forcing:
        raise RunFileError("the settings name no forcing file")
    g = settings.get

    def write(name, text):
        write_text_atomically(os.path.join(folder, name), text)

    def rel(path):
        return _quoted(os.path.relpath(path, folder))

    # The basin's transmission takes a = 0.8 and c = 2.4 whatever the file
    # says: its file gives those.
    a, c = (g("bca"), g("bcc")) if settings.model == "point" else (0.8, 2.4)
    coef = (_number(a) + " " + _number(c) + "\n"
            + "".join(f"{m} {_number(g(f'dtbar{m}'))}\n" for m in range(1, 13)))
    if settings.model == "point":
        records = _records_after_header(forcing, "point")
        write("param.dat", "\n".join(_number(v) for v in settings.param.values()) + "\n")
        site = settings.site
        values = [site[n] for n in paramfile.SITE_NAMES]
        geometry = [site[n] for n in paramfile.GEOMETRY_NAMES]
        write("site.dat", " ".join(map(_number, values)) + "\n" + " ".join(map(_number, geometry)) + "\n")
        write("coef.dat", coef)
        output = settings.files.get("output") or os.path.join(folder, "point.out")
        write("master.txt", "\n".join(["'forcing.dat'", rel(output), "'param.dat'", "'site.dat'",
                                       "'coef.dat'"]) + f"\n{int(g('irad'))}\n")
        header = _point_header(settings)
    else:
        records = _records_after_header(forcing, [("real", 5), ("real", 11), ("int", 1)])
        write("param.dat", "".join(_number(v) + "\n" for v in settings.param.values()))
        write("site.dat", "".join(_number(v) + "\n" for v in settings.site.values()))
        write("coef.dat", coef)
        write("curve.dat", "".join(f"{_number(r)} {_number(a)}\n" for r, a in settings.curve))
        main = settings.files.get("main") or os.path.join(folder, "basin.out")
        detail = settings.files.get("detail") or os.path.join(folder, "basin_detail.out")
        # The five switches are read one a line.
        switches = "".join(f"{int(g(n))}\n" for n in ("irad", "output", "nsub", "condmethod", "layout"))
        write("master.txt", "\n".join(["'forcing.dat'", rel(main), rel(detail), "'param.dat'",
                                       "'site.dat'", "'coef.dat'", "'curve.dat'"]) + "\n" + switches)
        header = _basin_header(settings)
    path = os.path.join(folder, "forcing.dat")
    fd, temporary = tempfile.mkstemp(dir=folder, prefix=".snowsuite-")
    with os.fdopen(fd, "wb") as f:
        f.write(header.encode("utf-8"))
        f.write(records)
    os.replace(temporary, path)


def run_file(path):
    """snowsuite run RUN.toml: the run through the library, writing the
    output files the program writes for the equivalent master file."""
    settings = load(path)
    return model.write_run(settings)
