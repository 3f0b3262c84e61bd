"""The parameter, site and master files read as the models read them: the
models' own reader through the extension, and the reader of the same rules
the package keeps for a build without it, on the same table of cases; and
snowpoint run on a file in the free format's full form against the same
values written plainly."""

import os
import shutil
import subprocess

import numpy as np
import pytest

from snowsuite import paramfile

HERE = os.path.dirname(os.path.abspath(__file__))
EXAMPLE = os.path.join(HERE, "..", "..", "examples", "point")

try:
    from snowsuite import _model
except ImportError:
    _model = None


@pytest.fixture(params=["extension", "python"])
def reader(request, monkeypatch):
    """paramfile with the models' reader, then with its own."""
    if request.param == "extension":
        if _model is None:
            pytest.skip("the extension snowsuite._model is not built (pybind11-dev)")
        monkeypatch.setattr(paramfile, "_model", _model)
    else:
        monkeypatch.setattr(paramfile, "_model", None)
    return paramfile


def f32(x):
    """x as the model's real holds it."""
    return float(paramfile.REAL(x))


# A number beyond the range of the model's real.
BIG = "1e50" if paramfile.REAL is np.float32 else "1e400"


# Site files: (text, the eight values fc df apr qg aep slope azi lat).
SITES = [
    # two statements, comments after their last values
    ("0.0 1.0 74700 2.0 0.1  fc df\n10 45 40.6 slope\nnot read\n",
     [0, 1, 74700, 2, 0.1, 10, 45, 40.6]),
    # commas, a repeat count, Fortran's D exponent, a tab, CRLF line ends
    ("2*0.5,7.47D4,\t2.0 .1\r\n1.e1, 45, +40.6\r\n", [0.5, 0.5, 74700, 2, 0.1, 10, 45, 40.6]),
    # one statement over several lines; CR alone ends a line; a byte-order mark
    ("\ufeff0\n1\n74700\r2 0.1\n10 45 40.6\n", [0, 1, 74700, 2, 0.1, 10, 45, 40.6]),
    # a repeat runs over the statement's end: the rest of the line is not read
    ("5*3 9 9\n3*1\n", [3, 3, 3, 3, 3, 1, 1, 1]),
]


@pytest.mark.parametrize("text, values", SITES)
def test_site_files_in_every_form_read_as_the_models_read_them(reader, tmp_path, text, values):
    path = tmp_path / "site.dat"
    path.write_bytes(text.encode("utf-8"))
    got = reader.read_site(path)
    assert list(got) == list(paramfile.SITE_NAMES + paramfile.GEOMETRY_NAMES)
    assert list(got.values()) == [f32(v) for v in values]


# Faults, each with the part of the message that names it.
FAULTS = [
    ("1 2 windy 4 5\n1 2 3\n", 'site.dat line 1: expected a real number, found "windy"'),
    ("1 2\n3 4 5\n", "site.dat line 3: input ends after 0 of 3 values"),
    ("1 2 3 4\n", "site.dat line 1: input ends after 4 of 5 values"),
    ("0*5 1 2 3 4 5\n1 2 3\n", 'site.dat line 1: expected a repeat count of at least 1, found "0*5"'),
    (f"1 2 3 4 {BIG}\n1 2 3\n", f'site.dat line 1: real number out of range: "{BIG}"'),
    # a slash leaves aep unread, and there is nothing for it to keep
    ("1 2 3 4 / 5\n1 2 3\n", "no value for aep"),
    ("1,,3 4 5 6\n1 2 3\n", "no value for df"),
]


@pytest.mark.parametrize("text, message", FAULTS)
def test_faults_name_the_file_the_line_and_the_value(reader, tmp_path, text, message):
    path = tmp_path / "site.dat"
    path.write_text(text)
    with pytest.raises(paramfile.ParamFileError) as e:
        reader.read_site(path)
    assert message in str(e.value).replace(str(tmp_path) + "/", "")


def test_master_names_quoted_or_plain_and_irad(reader, tmp_path):
    path = tmp_path / "master.txt"
    path.write_text("'out/forcing.dat' \"a b.out\", param.dat\n'it''s' coef.dat   comment\n  3   irad\n")
    assert reader.read_master(path) == (["out/forcing.dat", "a b.out", "param.dat", "it's", "coef.dat"], 3)
    path.write_text("f o p s c\n1.5\n")
    with pytest.raises(paramfile.ParamFileError, match='line 2: expected an integer, found "1.5"'):
        reader.read_master(path)


def test_the_examples_read_alike_through_both_readers(monkeypatch):
    if _model is None:
        pytest.skip("the extension snowsuite._model is not built (pybind11-dev)")
    for example in ("point", "coldeporte"):
        for read, name in ((paramfile.read_param, "param.dat"), (paramfile.read_site, "site.dat")):
            path = os.path.join(HERE, "..", "..", "examples", example, name)
            monkeypatch.setattr(paramfile, "_model", _model)
            ours = read(path)
            monkeypatch.setattr(paramfile, "_model", None)
            assert read(path) == ours, path


# What the calibration reads of a parameter file is what snowpoint reads:
# a run with its parameter file in the free format's full form (repeats,
# commas, a D exponent, values spread over lines, a comment) gives the output
# byte for byte of the same values written one a line.
FULL_FORM = ("3.0,-1.0 ,0.99 2.09D0\n2., 0.01 4.5e2 1.7E3\n.05 20 0.1 .25 .85 .65 1 4\n"
             "0.0654 2*1 2.0 0.001 0.5   fsmelt, and a comment\n")
FULL_FORM_VALUES = [3, -1, 0.99, 2.09, 2, 0.01, 450, 1700, 0.05, 20, 0.1, 0.25, 0.85, 0.65, 1, 4,
                    0.0654, 1, 1, 2, 0.001, 0.5]


def test_snowpoint_and_the_package_read_the_same_parameters(tmp_path):
    snowpoint = os.path.abspath(os.environ.get("SNOWPOINT", "no snowpoint"))
    if not os.access(snowpoint, os.X_OK):
        pytest.skip("snowpoint is not built: set SNOWPOINT")
    plain = "\n".join(str(v) for v in FULL_FORM_VALUES) + "\n"
    outputs = {}
    for form, body in (("full", FULL_FORM), ("plain", plain)):
        run = tmp_path / form
        run.mkdir()
        for name in ("site.dat", "coef.dat"):
            shutil.copy(os.path.join(EXAMPLE, name), run / name)
        (run / "param.dat").write_text(body)
        assert list(paramfile.read_param(run / "param.dat").values()) == [f32(v) for v in FULL_FORM_VALUES]
        (run / "master.txt").write_text("forcing.dat\npoint.out\nparam.dat\nsite.dat\ncoef.dat\n0\n")
        with open(run / "forcing.dat", "w") as f:  # two days of cold snowfall and a thaw
            f.write("10 1 2010 0 1 0 0 0 -9999\n0 0 1\n")
            f.writelines(f"{-5 + (h % 24) / 2} 0.001 2 0.8 8 0 0 0 0\n" for h in range(48))
        done = subprocess.run([snowpoint, "master.txt"], cwd=run, capture_output=True, text=True)
        assert done.returncode == 0, done.stderr
        outputs[form] = (run / "point.out").read_bytes()
    assert outputs["full"] == outputs["plain"]
