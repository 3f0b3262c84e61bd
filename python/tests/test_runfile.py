"""TOML run files: the shipped examples' settings through a run file and back
to the program's files unchanged, `snowsuite run` writing the program's
output files byte for byte, and the faults of a run file named."""

import os
import shutil
import subprocess
import sys

import pytest

from snowsuite import cli, model, runfile

if not getattr(model._model, "has_model", False):
    pytest.skip("the extension snowsuite._model with the model library is not built "
                "(pybind11-dev, python3-dev)", allow_module_level=True)
pytest.importorskip("tomli_w", reason="tomli_w is not installed: ./setup installs python3-tomli-w")

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.abspath(os.path.join(HERE, "..", ".."))
sys.path.insert(0, HERE)
from test_model import point_forcing, program  # noqa: E402


def example(tmp_path, name):
    """A copy of a shipped example with a short forcing of its kind in out/."""
    folder = tmp_path / name
    shutil.copytree(os.path.join(SOURCE, "examples", name), folder,
                    ignore=shutil.ignore_patterns("out", "tests", "*.cpp", "data"))
    (folder / "out").mkdir()
    if name == "basin":
        subprocess.run([program("make_basin_forcing"), "out/forcing.dat", "2"], cwd=folder,
                       check=True, stdout=subprocess.DEVNULL)
    else:
        (folder / "out" / "forcing.dat").write_text(point_forcing())
    return folder


EXAMPLES = [("point", "master.txt"), ("basin", "master.txt"), ("coldeporte", "master.txt"),
            ("coldeporte", "master-estimated.txt")]


@pytest.mark.parametrize("name, master", EXAMPLES)
def test_the_examples_go_through_a_run_file_and_back_unchanged(tmp_path, monkeypatch, name, master):
    folder = example(tmp_path, name)
    monkeypatch.chdir(folder)
    settings = model.Settings.from_master(master)
    assert settings.model == ("basin" if name == "basin" else "point")
    toml = tmp_path / "run" / "run.toml"
    toml.parent.mkdir()
    assert cli.main(["settings", "from-master", master, "-o", str(toml)]) == 0
    loaded = runfile.load(toml)
    assert loaded.to_dict() == settings.to_dict()
    assert loaded.files == settings.files
    if settings.model == "basin":
        assert loaded.curve == settings.curve
    # Back to the program's files, which read to the same settings.
    back = tmp_path / "back"
    assert cli.main(["settings", "to-master", str(toml), str(back)]) == 0
    monkeypatch.chdir(back)
    again = model.Settings.from_master("master.txt")
    assert again.to_dict() == settings.to_dict()


def test_reals_are_written_in_their_shortest_form(tmp_path, monkeypatch):
    folder = example(tmp_path, "point")
    monkeypatch.chdir(folder)
    text = runfile.toml_text(model.Settings.from_master("master.txt"), folder)
    for line in ("es = 0.99", "wlow = 0.0654", "lat = 40.6", "irad = 0", 'forcing = "out/forcing.dat"'):
        assert line in text.splitlines(), line


@pytest.mark.parametrize("name, outputs, switch", [
    ("point", ["out/point.out"], None),
    ("basin", ["out/basin.out", "out/basin_detail.out"], None),
    # The basin's output switch 0: both files made, and left empty.
    ("basin", ["out/basin.out", "out/basin_detail.out"], 0),
])
def test_snowsuite_run_writes_the_programs_outputs(tmp_path, monkeypatch, capfd, name, outputs, switch):
    folder = example(tmp_path, name)
    if switch is not None:
        lines = (folder / "master.txt").read_text().splitlines()
        lines[8] = f"{switch}     the output switch"
        (folder / "master.txt").write_text("\n".join(lines) + "\n")
    done = subprocess.run([program("snow" + name), "master.txt"], cwd=folder, capture_output=True,
                          text=True)
    assert done.returncode == 0, done.stderr
    expected = {o: (folder / o).read_bytes() for o in outputs}
    for o in outputs:
        (folder / o).unlink()
    monkeypatch.chdir(folder)
    assert cli.main(["settings", "from-master", "master.txt", "-o", "run.toml"]) == 0
    capfd.readouterr()
    # From another folder: the run file's names are relative to its own.
    monkeypatch.chdir(tmp_path)
    assert cli.main(["run", str(folder / "run.toml")]) == 0
    # The program's console lines, but for its note on the coefficient file's
    # a and c, which the basin does not use and a run file does not hold, and
    # its closing account of the integration, which is the program's own.
    program_lines = [l for l in done.stdout.splitlines()
                     if "are not used" not in l and not l.startswith("Integration: ")]
    assert capfd.readouterr().out.splitlines() == program_lines
    for o in outputs:
        assert (folder / o).read_bytes() == expected[o], o


def test_the_faults_of_a_run_file_are_named(tmp_path, monkeypatch, capsys):
    folder = example(tmp_path, "point")
    monkeypatch.chdir(folder)
    assert cli.main(["settings", "from-master", "master.txt", "-o", "run.toml"]) == 0
    text = (folder / "run.toml").read_text()
    cases = [
        (text.replace("rho = 450.0\n", ""), "[param] has no value for rho"),
        (text.replace("rho = 450.0", "rhoo = 450.0"), "[param] rhoo: no setting of a point run"),
        (text.replace("rho = 450.0", 'rho = "dense"'), "[param] rho = 'dense': a number is expected"),
        (text.replace('model = "point"', 'model = "glacier"'), 'model = "point" or "basin"'),
        (text.replace("rho = 450.0", "rho = = 4"), "bad.toml: "),
    ]
    for body, message in cases:
        (folder / "bad.toml").write_text(body)
        assert cli.main(["run", "bad.toml"]) == 1
        err = capsys.readouterr().err
        assert err.startswith("snowsuite: ") and message in err, (message, err)


# Ctrl-C ends `snowsuite run` after a whole step: the output holds whole
# records, the status says it was interrupted, no mass balance line.
def test_an_interrupted_run_keeps_its_whole_records(tmp_path):
    import signal
    import time
    folder = example(tmp_path, "point")
    subprocess.run([program("make_point_forcing"), "out/forcing.dat", "10958", "1990", "10", "1"],
                   cwd=folder, check=True, stdout=subprocess.DEVNULL)
    env = {**os.environ, "PYTHONPATH": os.pathsep.join(p or os.getcwd() for p in sys.path)}
    subprocess.run([sys.executable, "-m", "snowsuite", "settings", "from-master", "master.txt", "-o",
                    "run.toml"], cwd=folder, check=True, env=env)
    run = subprocess.Popen([sys.executable, "-m", "snowsuite", "run", "run.toml"], cwd=folder,
                           stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, env=env)
    out = folder / "out" / "point.out"
    deadline = time.monotonic() + 30
    while (not out.exists() or out.stat().st_size < 1 << 20) and time.monotonic() < deadline:
        time.sleep(0.005)
    run.send_signal(signal.SIGINT)
    stdout, stderr = run.communicate(timeout=60)
    # The signal comes 1 MB into a 63 MB output: long before the end.
    assert run.returncode == 130, stderr
    assert "interrupted" in stderr and "TOTAL MASS BALANCE ERROR" not in stdout
    lines = out.read_text().splitlines()
    assert len(lines) % 3 == 0 and len(lines[-1].split()) == 1 and len(lines[-3].split()) == 13
    assert 0 < len(lines) // 3 < 262992
