"""The point model's parameter, site and master files, read and written.

They are read as the models read them, statement by statement in free format
(docs/input-format.md): blanks, tabs, commas and line ends separate values;
each read statement starts on a new line and ignores the rest of its last
line; a slash ends a statement, leaving the values after it unread, and so
does an empty value between two commas for that value; ``r*v`` is r copies of
v; names may be quoted. With the compiled extension the models' own reader
does the reading (the values are the model's 4-byte reals, read once from the
text); without it a reader of the same rules written here. The parameters
are written one value per line, so that the rest of the last line and the
lines after it can say what was done.
"""

import re

import numpy as np

# The 22 model parameters, in their order in the file.
PARAM_NAMES = ("train", "tsnow", "es", "cg", "z", "zo", "rho", "rhog", "lc", "ksat", "de", "abg", "avo",
               "anir0", "ksnow", "kground", "wlow", "ddfac", "fstab", "tg", "dnewsnow", "fsmelt")
# The five site variables of the site file's first statement; slope, azimuth
# and latitude follow on a later line.
SITE_NAMES = ("fc", "df", "apr", "qg", "aep")
GEOMETRY_NAMES = ("slope", "azi", "lat")


class ParamFileError(ValueError):
    pass


try:
    from . import _model
except ImportError:
    _model = None

# The model's real: 4 bytes, or 8 in a build with SNOW_REAL=double.
REAL = np.float64 if _model is not None and _model.real_bytes == 8 else np.float32

# One value of the free format: a quoted name (a doubled quote stands for
# one), or a run of characters up to a blank, comma or slash.
_VALUE = re.compile(r"""'((?:[^']|'')*)'|"((?:[^"]|"")*)"|([^ \t\r,/'"][^ \t\r,/]*)""")
_INT = re.compile(r"[+-]?[0-9]+$")
_REAL = re.compile(r"[+]?-?([0-9]+\.?[0-9]*|\.[0-9]+)([eEdD][+-]?[0-9]+)?$")
_REPEAT = re.compile(r"([0-9]+)\*(.*)$", re.S)


def _text_lines(path):
    with open(path, "rb") as f:
        data = f.read()
    if data.startswith(b"\xef\xbb\xbf"):
        data = data[3:]
    # LF, CRLF and a CR alone end lines.
    return data.decode("utf-8", "replace").replace("\r\n", "\n").replace("\r", "\n").split("\n")


def _convert(kind, text, quoted, path, line):
    where = f"{path} line {line}"
    if kind == "name":
        text = text.rstrip(" ")
        if len(text) > 200:
            raise ParamFileError(f'{where}: name longer than 200 characters: "{text[:80]}..."')
        return text
    shown = f"'{text}'" if quoted else text
    if kind == "int":
        if quoted or not _INT.match(text) or text.startswith("+-"):
            raise ParamFileError(f'{where}: expected an integer, found "{shown}"')
        return int(text)
    if quoted or not _REAL.match(text):
        raise ParamFileError(f'{where}: expected a real number, found "{shown}"')
    value = float(text.replace("d", "e").replace("D", "e"))
    if not abs(value) <= float(np.finfo(REAL).max):
        raise ParamFileError(f'{where}: real number out of range: "{text}"')
    return float(REAL(value))


def lines_read(path, layout, first_line=0):
    """The number of lines the read statements of `layout` take from the start
    of the file (they start on line first_line, 0 the first): the line after
    them is where the next statement starts."""
    return _python_statements(path, layout, with_end=True, first_line=first_line)[1]


def point_header_lines(path):
    """The lines a point forcing file's header takes: its statement of nine
    values (month, day, year, hour, dt, U, W, tausn, ts0), then nskip,
    condmethod and iqgopt, each statement from a new line."""
    return lines_read(path, [("real", 9), ("int", 3)])


def _python_statements(path, layout, with_end=False, first_line=0):
    """The reader of the free format in Python, for a package without its
    extension: the same values, and the same messages for the faults of the
    files it reads. The statements start on line first_line (0: the first)."""
    lines = _text_lines(path)
    if lines and lines[-1] == "":
        lines.pop()
    i = first_line
    result = []
    for kind, n in layout:
        values = [None] * n
        start = i
        got = 0
        stop = False
        while got < n and not stop:
            if i >= len(lines):
                raise ParamFileError(f"{path} line {start + 1}: input ends after {got} of {n} values")
            text = lines[i]
            pos = 0
            need_sep = False
            while got < n:
                while pos < len(text) and text[pos] in " \t":
                    pos += 1
                if pos >= len(text):
                    break
                c = text[pos]
                if c == ",":
                    pos += 1
                    if need_sep:
                        need_sep = False
                    else:
                        got += 1  # an empty value leaves its target as it was
                    continue
                if c == "/":
                    stop = True
                    break
                m = _VALUE.match(text, pos)
                if not m:
                    raise ParamFileError(f'{path} line {i + 1}: a quote starts the value '
                                         f'"{text[pos:pos + 41]}..." and the file ends before it closes')
                pos = m.end()
                need_sep = True
                single, double, plain = m.groups()
                quoted = plain is None
                word = (single.replace("''", "'") if single is not None else
                        double.replace('""', '"') if double is not None else plain)
                if quoted and pos < len(text) and text[pos] not in " \t,/":
                    raise ParamFileError(f'{path} line {i + 1}: text follows the closing quote')
                repeat = _REPEAT.match(word) if not quoted else None
                count, word = (int(repeat.group(1)), repeat.group(2)) if repeat else (1, word)
                if count < 1:
                    raise ParamFileError(f'{path} line {i + 1}: expected a repeat count of at least 1, '
                                         f'found "{m.group(0)}"')
                for _ in range(count):
                    if got == n:
                        break
                    if word != "" or quoted:
                        values[got] = _convert(kind, word, quoted, path, i + 1)
                    got += 1
            i += 1
        result.append((values, got, start + 1))
    return (result, i) if with_end else result


def read_statements(path, layout):
    """Successive read statements of a file: layout is a list of (kind, count),
    kind "real", "int" or "name". Gives, for each, its values (None where a
    slash or an empty value left one unread), the number of values it took
    and the line it started on."""
    path = str(path)
    if _model is not None:
        try:
            return [(list(v), got, line) for v, got, line in _model.read_statements(path, layout)]
        except _model.InputError as e:
            raise ParamFileError(str(e)) from None
    try:
        return _python_statements(path, layout)
    except OSError as e:
        raise ParamFileError(f"{path}: cannot open: {e.strerror}") from None


def _all_given(path, names, values):
    missing = [n for n, v in zip(names, values) if v is None]
    if missing:
        raise ParamFileError(f"{path}: no value for {', '.join(missing)} (a slash or an empty "
                             "value leaves it unread, and these files have no value before it)")
    return values


def read_param(path):
    """The 22 parameters as a dict by name."""
    [(values, _, _)] = read_statements(path, [("real", len(PARAM_NAMES))])
    return dict(zip(PARAM_NAMES, _all_given(path, PARAM_NAMES, values)))


def read_site(path):
    """The five site variables and slope, azimuth, latitude, as a dict by name."""
    (site, _, _), (geometry, _, _) = read_statements(
        path, [("real", len(SITE_NAMES)), ("real", len(GEOMETRY_NAMES))])
    names = SITE_NAMES + GEOMETRY_NAMES
    return dict(zip(names, _all_given(path, names, site + geometry)))


def _number(v):
    """A value in the shortest form that reads back as the same model real."""
    if REAL is np.float64:
        return repr(float(v))
    return str(np.float32(v))


def write_param(path, param, note=""):
    """Writes the 22 parameters one per line; `note` follows the last value's
    line, where the model reads no more."""
    lines = [_number(param[name]) for name in PARAM_NAMES]
    lines[-1] += "      " + PARAM_NAMES[-1]
    text = "\n".join(lines) + "\n"
    if note:
        text += "\n" + note.rstrip("\n") + "\n"
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


def write_site(path, site, note=""):
    """Writes the site variables on one line and slope, azimuth and latitude
    on the next; `note` follows."""
    text = (" ".join(_number(site[n]) for n in SITE_NAMES) + "      " + " ".join(SITE_NAMES) + "\n" +
            " ".join(_number(site[n]) for n in GEOMETRY_NAMES) + "      " + " ".join(GEOMETRY_NAMES) + "\n")
    if note:
        text += "\n" + note.rstrip("\n") + "\n"
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


def read_master(path):
    """The five file names of a point master file (forcing, output, parameter,
    site, coefficient), as written, and irad."""
    (names, _, _), (irad, _, _) = read_statements(path, [("name", 5), ("int", 1)])
    _all_given(path, ("forcing", "output", "parameter", "site", "coefficient"), names)
    _all_given(path, ("irad",), irad)
    return names, irad[0]


def _quoted(name):
    return "'" + name.replace("'", "''") + "'"


def write_master(path, names, irad):
    """A master file naming the five files (quoted, so that any path holds)
    and irad."""
    with open(path, "w", encoding="utf-8") as f:
        f.write("\n".join(_quoted(n) for n in names) + "\n" + str(int(irad)) + "\n")


def _point_inputs(master):
    """What the shell recipes need of a point master file and the files it
    names, a line each, fields separated by tabs: irad; the parameter file's
    name and its 22 values; the site file's name and its 5 values; slope,
    azimuth and latitude; the coefficient file's name. Names as the master
    file holds them, values in shortest form."""
    names, irad = read_master(master)
    param = read_param(names[2])
    site = read_site(names[3])
    lines = [f"irad\t{irad}",
             "param\t" + names[2] + "\t" + " ".join(_number(param[n]) for n in PARAM_NAMES),
             "site\t" + names[3] + "\t" + " ".join(_number(site[n]) for n in SITE_NAMES),
             "geometry\t" + " ".join(_number(site[n]) for n in GEOMETRY_NAMES),
             "coef\t" + names[4]]
    return "\n".join(lines) + "\n"


def main(argv=None):
    """python3 -m snowsuite.paramfile point-inputs MASTER: the values of a
    point run's inputs for shell recipes (run from the master file's folder
    when its names are relative to it)."""
    import sys
    argv = sys.argv[1:] if argv is None else argv
    if len(argv) != 2 or argv[0] != "point-inputs":
        print("usage: python3 -m snowsuite.paramfile point-inputs MASTER", file=sys.stderr)
        return 2
    try:
        sys.stdout.write(_point_inputs(argv[1]))
    except (ParamFileError, OSError) as e:
        print(f"paramfile: {e}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    raise SystemExit(main())
