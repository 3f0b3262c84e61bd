"""The calibration's plumbing, with a tiny budget on a six-day fixture: the
runs happen in worker folders of their own, the calibrated files hold the
bounded values and keep every other one, faults are reported."""

import os
import stat

import pytest

pytest.importorskip("scipy", reason="scipy not found: ./setup installs python3-scipy")

from snowsuite import calibrate, paramfile  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
EXAMPLE = os.path.join(HERE, "..", "..", "examples", "coldeporte")
SNOWPOINT = os.environ.get("SNOWPOINT", os.path.join(HERE, "..", "..", "build", "bin", "snowpoint"))


def forcing():
    """Six days from 1 March 2006 at 45.3 N: two cold days with 24 mm of
    snow, then four warm sunny ones that melt it. Records: Ta, P (m/hr), wind,
    RH, daily range, Qsi, Qnet, Qg, Qli (kJ/m2/hr)."""
    lines = ["3 1 2006 0 1 0 0 0 -9999", "0 4 1"]
    for hour in range(6 * 24):
        day, h = divmod(hour, 24)
        cold = day < 2
        ta = -5 if cold else 8
        p = 0.001 if cold and 6 <= h < 18 else 0
        sun = max(0.0, 1 - abs(h + 0.5 - 12) / 6)  # a triangle from 06:00 to 18:00
        qsi = (0 if cold else 2500) * sun
        lines.append(f"{ta} {p} 2 {0.9 if cold else 0.5} 8 {qsi:g} 0 0 {1000 if cold else 1150}")
    return "\n".join(lines) + "\n"


# Observed SWE (kg/m2): the snow of the first two days melting away.
OBS = "\n".join(f"2006 3 {d} 0 0 0 {swe} 0 0" for d, swe in enumerate([11, 22, 18, 9, 2, 0], start=1)) + "\n"

CONFIG = """\
master = "master.txt"
observations = "obs.txt"
output = "calibrated"

[objective]
meltout_penalty = 2.0

[optimizer]
budget = 12
popsize = 2
seed = 3

[parameters]
zo = [0.001, 0.01]
df = [0.5, 1.5]
"""


@pytest.fixture
def case(tmp_path):
    if not os.access(SNOWPOINT, os.X_OK):
        pytest.skip(f"snowpoint not built ({SNOWPOINT}): build it, or set SNOWPOINT")
    (tmp_path / "forcing.dat").write_text(forcing())
    for name in ("param.dat", "site.dat", "coef.dat"):
        (tmp_path / name).write_text(open(os.path.join(EXAMPLE, name)).read())
    paramfile.write_master(tmp_path / "master.txt", ["forcing.dat", "point.out", "param.dat", "site.dat",
                                                     "coef.dat"], 2)
    (tmp_path / "obs.txt").write_text(OBS)
    (tmp_path / "calibrate.toml").write_text(CONFIG)
    # snowpoint behind a script that notes which process ran it in which folder
    log = tmp_path / "runs.log"
    wrapper = tmp_path / "snowpoint"
    wrapper.write_text(f"#!/bin/sh\necho \"$PPID $PWD\" >> '{log}'\nexec '{os.path.abspath(SNOWPOINT)}' \"$@\"\n")
    wrapper.chmod(wrapper.stat().st_mode | stat.S_IXUSR)
    (tmp_path / "tmp").mkdir()
    return tmp_path


def run(case, monkeypatch, *args):
    monkeypatch.setenv("TMPDIR", str(case / "tmp"))
    monkeypatch.setattr(calibrate.tempfile, "tempdir", None)  # TMPDIR is read once, when first needed
    return calibrate.main([str(case / "calibrate.toml"), "--snowpoint", str(case / "snowpoint"), *args])


def test_a_tiny_calibration_on_two_workers(case, monkeypatch, capsys):
    assert run(case, monkeypatch, "--workers", "2") == 0
    out = capsys.readouterr()
    assert out.err == ""
    lines = out.out.splitlines()
    # Differential evolution with 2 parameters and popsize 2 would evaluate 4
    # sets per generation, but SciPy takes 5 at least: the budget of 12 gives 2
    # generations, 10 runs.
    head = lines[0].split()
    assert head[:2] == ["calibration:", "10"] and "on 2 workers" in lines[0]
    assert [line.split()[0] for line in lines[1:4]] == ["parameter", "zo", "df"]
    assert "SWE RMSE:" in out.out and "melt-out:" in out.out

    # The calibrated files: the two values within their bounds, every other
    # one as in the example's files, and a note of what was done.
    base_param = paramfile.read_param(case / "param.dat")
    base_site = paramfile.read_site(case / "site.dat")
    param = paramfile.read_param(case / "calibrated" / "param.dat")
    site = paramfile.read_site(case / "calibrated" / "site.dat")
    assert 0.001 <= param["zo"] <= 0.01 and 0.5 <= site["df"] <= 1.5
    assert {k: v for k, v in param.items() if k != "zo"} == {k: v for k, v in base_param.items() if k != "zo"}
    assert {k: v for k, v in site.items() if k != "df"} == {k: v for k, v in base_site.items() if k != "df"}
    assert "Calibrated by python3 -m snowsuite.calibrate" in (case / "calibrated" / "param.dat").read_text()
    assert (case / "calibrated" / "point.out").exists()

    # Every worker ran its runs in a folder of its own, not where the others
    # or the final run did; the temporary folders are gone.
    runs = [line.split(" ", 1) for line in (case / "runs.log").read_text().splitlines()]
    final = [folder for _, folder in runs if os.path.realpath(folder) == os.path.realpath(case / "calibrated")]
    assert len(final) == 1
    folder_of = {}
    for pid, folder in runs:
        if folder in final:
            continue
        assert folder_of.setdefault(pid, folder) == folder, "a worker changed folders"
    assert 1 <= len(folder_of) <= 2
    assert len(set(folder_of.values())) == len(folder_of), "two workers shared a folder"
    assert len(runs) - 1 == int(head[1])
    assert os.listdir(case / "tmp") == []


def test_failed_runs_are_reported(case, monkeypatch, capsys):
    (case / "snowpoint").write_text("#!/bin/sh\necho 'snowpoint: param.dat line 6: zo is 0' >&2\nexit 1\n")
    assert run(case, monkeypatch, "--workers", "1", "--budget", "5") == 1
    err = capsys.readouterr().err
    assert err.startswith("calibrate: every one of the 5 runs failed; the first: snowpoint ended with status 1: "
                          "snowpoint: param.dat line 6: zo is 0"), err


@pytest.mark.parametrize("edit, message", [
    (("zo = [0.001, 0.01]", "zoo = [0.001, 0.01]"), "parameters.zoo: not a parameter or site variable"),
    (("zo = [0.001, 0.01]", "zo = [0.01, 0.001]"), "parameters.zo takes [lower, upper] with lower below upper"),
    (("budget = 12", "budget = 0"), "optimizer.budget must be a whole number of 1 or more"),
    (("budget = 12", "budget = 12\nmaxiter = 3"), "unknown setting optimizer.maxiter"),
    (("budget = 12", "budget = 4"), "a budget of 4 runs is less than one population of 5"),
    (('output = "calibrated"', 'output = "calibrated"\nswe_column = "7"'),
     "swe_column must be a column number of 4 or more"),
    (('master = "master.txt"', 'master = "none.txt"'), "none.txt"),
    (("[parameters]\nzo = [0.001, 0.01]\ndf = [0.5, 1.5]\n", ""), "[parameters] names no parameter to calibrate"),
])
def test_config_faults_are_named(case, monkeypatch, capsys, edit, message):
    (case / "calibrate.toml").write_text(CONFIG.replace(*edit))
    assert run(case, monkeypatch) == 1
    err = capsys.readouterr().err
    assert err.startswith("calibrate: ") and message in err, err


def test_without_its_forcing_the_example_says_what_makes_it(case, monkeypatch, capsys):
    (case / "forcing.dat").unlink()
    assert run(case, monkeypatch) == 1
    assert "the forcing file" in capsys.readouterr().err


# BUILD_DIR names a build folder relative to the source tree, as the run
# scripts take it, wherever the command runs.
def test_a_relative_build_dir_is_one_of_the_source_tree(tmp_path, monkeypatch):
    program = tmp_path / "other-build" / "bin" / "snowpoint"
    program.parent.mkdir(parents=True)
    program.write_text("#!/bin/sh\n")
    program.chmod(0o755)
    root = os.path.abspath(os.path.join(HERE, "..", ".."))
    monkeypatch.setenv("BUILD_DIR", os.path.relpath(program.parent.parent, root))
    monkeypatch.delenv("SNOWPOINT", raising=False)
    monkeypatch.chdir(program.parent)
    assert calibrate.find_snowpoint(None) == str(program)


# A name with a quote in it (a folder of O'Brien's) is written with the quote
# doubled, as the model reads it, and read back as it was.
def test_master_file_names_keep_their_quotes(tmp_path):
    names = ["/home/o'brien/forcing.dat", "point.out", 'say "hi".dat', "site.dat", "coef.dat"]
    paramfile.write_master(tmp_path / "master.txt", names, 2)
    assert (tmp_path / "master.txt").read_text().splitlines()[0] == "'/home/o''brien/forcing.dat'"
    assert paramfile.read_master(tmp_path / "master.txt") == (names, 2)
    (tmp_path / "master.txt").write_text("\"it's\" 'a ''b''' plain.dat\n'x' y\n0\n")
    assert paramfile.read_master(tmp_path / "master.txt") == (["it's", "a 'b'", "plain.dat", "x", "y"], 0)
