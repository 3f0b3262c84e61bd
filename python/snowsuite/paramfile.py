"""The point model's parameter, site and master files, read and written.

The model reads each in free format: one read statement takes as many values
as it needs from consecutive lines and ignores the rest of its last line. Here
they are read in the plain form the examples write (numbers separated by
blanks or commas, names optionally quoted) and written one value per line for
the parameters, so that the rest of the last line and the lines after it can
say what was done.
"""

import re

# The 22 model parameters, in their order in the file.
PARAM_NAMES = ("train", "tsnow", "es", "cg", "z", "zo", "rho", "rhog", "lc", "ksat", "de", "abg", "avo",
               "anir0", "ksnow", "kground", "wlow", "ddfac", "fstab", "tg", "dnewsnow", "fsmelt")
# The five site variables of the site file's first statement; slope, azimuth
# and latitude follow on a later line.
SITE_NAMES = ("fc", "df", "apr", "qg", "aep")
GEOMETRY_NAMES = ("slope", "azi", "lat")

_SEPARATORS = re.compile(r"[\s,]+")


class ParamFileError(Exception):
    pass


def _statement(lines, start, n, path):
    """n numbers from lines[start:], a statement that begins on a new line;
    returns the numbers and the index of the line after the one it ended on."""
    values = []
    i = start
    while len(values) < n:
        if i >= len(lines):
            raise ParamFileError(f"{path}: ends after {len(values)} of {n} values")
        for token in _SEPARATORS.split(lines[i].strip()):
            if not token:
                continue
            try:
                values.append(float(token))
            except ValueError:
                raise ParamFileError(f'{path} line {i + 1}: expected a number, found "{token}"') from None
            if len(values) == n:
                break
        i += 1
    return values, i


def read_param(path):
    """The 22 parameters as a dict by name."""
    with open(path, encoding="utf-8") as f:
        values, _ = _statement(f.read().splitlines(), 0, len(PARAM_NAMES), path)
    return dict(zip(PARAM_NAMES, values))


def read_site(path):
    """The five site variables and slope, azimuth, latitude, as a dict by name."""
    with open(path, encoding="utf-8") as f:
        lines = f.read().splitlines()
    site, after = _statement(lines, 0, len(SITE_NAMES), path)
    geometry, _ = _statement(lines, after, len(GEOMETRY_NAMES), path)
    return dict(zip(SITE_NAMES + GEOMETRY_NAMES, site + geometry))


def _number(v):
    # Seven significant digits: all that the model's single-precision reals
    # hold, so that the file says exactly what the model reads.
    return format(float(v), ".7g")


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


# A name in quotes, where a doubled quote stands for one, or a plain word.
_NAME = re.compile(r"""'((?:[^']|'')*)'|"((?:[^"]|"")*)"|([^\s,'"/]+)""")


def read_master(path):
    """The five file names of a point master file (forcing, output, parameter,
    site, coefficient), as written, and irad."""
    with open(path, encoding="utf-8") as f:
        lines = f.read().splitlines()
    names = []
    i = 0
    while len(names) < 5:
        if i >= len(lines):
            raise ParamFileError(f"{path}: ends after {len(names)} of 5 file names")
        for m in _NAME.finditer(lines[i]):
            single, double, plain = m.groups()
            names.append(single.replace("''", "'") if single is not None else
                         double.replace('""', '"') if double is not None else plain)
            if len(names) == 5:
                break
        i += 1
    irad, _ = _statement(lines, i, 1, path)
    return names, int(irad[0])


def _quoted(name):
    return "'" + name.replace("'", "''") + "'"


def write_master(path, names, irad):
    """A master file naming the five files (quoted, so that any path holds)
    and irad."""
    with open(path, "w", encoding="utf-8") as f:
        f.write("\n".join(_quoted(n) for n in names) + "\n" + str(int(irad)) + "\n")
