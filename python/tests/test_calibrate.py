"""The calibration's plumbing, with tiny budgets on a six-day fixture: one
and several cases, the prior, leave-one-case-out, equifinality, the same
numbers on every engine, clean ends on signals, faults reported."""

import os
import signal
import stat
import subprocess
import sys
import time

import numpy as np
import pandas as pd
import pytest
from processes import descendants, running

pytest.importorskip("scipy", reason="scipy not found: ./setup installs python3-scipy")

from snowsuite import backend, calibrate, engine, io, paramfile, skill  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
PYTHON_DIR = os.path.dirname(HERE)
EXAMPLE = os.path.join(HERE, "..", "..", "examples", "coldeporte")
SNOWPOINT = os.environ.get("SNOWPOINT", os.path.join(HERE, "..", "..", "build", "bin", "snowpoint"))


def forcing(days=6):
    """Days from 1 March 2006 at 45.3 N: two cold days with 24 mm of snow,
    then warm sunny ones that melt it. Records: Ta, P (m/hr), wind, RH,
    daily range, Qsi, Qnet, Qg, Qli (kJ/m2/hr)."""
    lines = ["3 1 2006 0 1 0 0 0 -9999", "0 4 1"]
    for hour in range(days * 24):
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
avo = [0.8, 0.95]

[fixed]
df = "the gauge's undercatch is not known"
"""

# The same run as two cases: the cold days, and the melt with twice the weight.
TWO_CASES = """\
output = "calibrated"

[[case]]
name = "snow"
master = "master.txt"
observations = "obs.txt"
to = 2006-03-02

[[case]]
name = "melt"
master = "master.txt"
observations = "obs.txt"
from = "2006-03-03"
weight = 2.0

[objective]
meltout_penalty = 2.0

[prior]
weight = 4.0

[optimizer]
budget = 10
popsize = 3
seed = 5

[parameters]
zo = [0.001, 0.01]
avo = {bounds = [0.8, 0.95], prior = 1.0}

[equifinality]
margin = 0.5
sets = 4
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
    (tmp_path / "two.toml").write_text(TWO_CASES)
    # snowpoint behind a script that notes the folder of every run
    log = tmp_path / "runs.log"
    wrapper = tmp_path / "snowpoint"
    wrapper.write_text(f"#!/bin/sh\necho \"$PWD\" >> '{log}'\nexec '{os.path.abspath(SNOWPOINT)}' \"$@\"\n")
    wrapper.chmod(wrapper.stat().st_mode | stat.S_IXUSR)
    (tmp_path / "tmp").mkdir()
    return tmp_path


@pytest.fixture
def tmpdir_of(monkeypatch):
    def use(folder):
        monkeypatch.setenv("TMPDIR", str(folder))
        monkeypatch.setattr(calibrate.tempfile, "tempdir", None)  # TMPDIR is read once, when first needed
    return use


def run(case, tmpdir_of, *args, config="calibrate.toml"):
    tmpdir_of(case / "tmp")
    return calibrate.main([str(case / config), "--snowpoint", str(case / "snowpoint"), *args])


def test_a_tiny_calibration_on_a_local_cluster(case, tmpdir_of, capsys):
    assert run(case, tmpdir_of, "--workers", "2") == 0
    out = capsys.readouterr()
    assert out.err == ""
    lines = out.out.splitlines()
    # Differential evolution with 2 parameters and popsize 2 would evaluate 4
    # sets per generation, but SciPy takes 5 at least: the budget of 12 gives 2
    # generations, 10 runs.
    head = lines[0].split()
    assert head[:2] == ["calibration:", "10"] and "2 workers of a local Dask cluster" in lines[0]
    assert [line.split()[0] for line in lines[1:5]] == ["parameter", "zo", "avo", "df"]
    assert "fixed" in lines[4] and "undercatch is not known" in lines[4]
    assert "SWE RMSE:" in out.out and "melt-out:" in out.out and "equifinality:" in out.out

    # The calibrated files: the two values within their bounds, every other
    # one as in the example's files, and a note of what was done and held.
    base_param = paramfile.read_param(case / "param.dat")
    param = paramfile.read_param(case / "calibrated" / "param.dat")
    assert 0.001 <= param["zo"] <= 0.01 and 0.8 <= param["avo"] <= 0.95
    assert {k: v for k, v in param.items() if k not in ("zo", "avo")} == \
        {k: v for k, v in base_param.items() if k not in ("zo", "avo")}
    assert paramfile.read_site(case / "calibrated" / "site.dat") == paramfile.read_site(case / "site.dat")
    text = (case / "calibrated" / "param.dat").read_text()
    assert "Calibrated by python3 -m snowsuite.calibrate" in text and "df held fixed: the gauge's" in text
    for name in ("point.out", "console.txt", "equifinality.csv"):
        assert (case / "calibrated" / name).exists(), name

    # Every run but the final one ran in a temporary folder; all of them are gone.
    folders = (case / "runs.log").read_text().splitlines()
    final = [f for f in folders if os.path.realpath(f) == os.path.realpath(case / "calibrated")]
    assert len(final) == 1
    tmp = os.path.realpath(case / "tmp")
    assert all(os.path.realpath(f).startswith(tmp + os.sep) for f in folders if f not in final)
    assert os.listdir(case / "tmp") == []


def scores_by_hand(case_dir, run_file, lo=None, hi=None, penalty=2.0):
    """RMSE + penalty x melt-out days of a run file, through snowsuite.skill."""
    obs = skill.read_obs(case_dir / "obs.txt")
    if lo:
        obs = obs[obs.index >= pd.Timestamp(lo)]
    if hi:
        obs = obs[obs.index <= pd.Timestamp(hi)]
    r = skill.skill(skill.daily(skill.read_run(run_file)), obs)
    return r["rmse"], abs(r["meltout_error"]) if r["meltout_error"] is not None else 0


def test_two_cases_sum_their_weighted_scores_and_the_prior(case, tmpdir_of, capsys):
    tmpdir_of(case / "tmp")
    config = calibrate.load_config(case / "two.toml")
    with engine.Engine(serial=True) as eng:
        found = calibrate.calibrate(config, str(case / "snowpoint"), eng)
    out = capsys.readouterr().out
    value, x = found["best"]
    # The objective of the best set, again through snowsuite.skill on the
    # calibrated runs: the snow case scores 1-2 March with weight 1, the melt
    # case 3-6 March with weight 2; the prior is 4 for zo and 1 for avo per
    # whole range squared, from the documented 0.005 and 0.95.
    snow = scores_by_hand(case, case / "calibrated" / "snow" / "point.out", hi="2006-03-02")
    melt = scores_by_hand(case, case / "calibrated" / "melt" / "point.out", lo="2006-03-03")
    prior = 4 * ((x[0] - 0.005) / 0.009) ** 2 + 1 * ((x[1] - 0.95) / 0.15) ** 2
    # (to the model's 4-byte reals: a run in this process hands them over as
    # they are, the output file as their shortest decimals)
    assert value == pytest.approx(snow[0] + 2 * snow[1] + 2 * (melt[0] + 2 * melt[1]) + prior, rel=1e-6)
    assert found["terms"][0] == pytest.approx(snow, rel=1e-6) and found["terms"][1] == pytest.approx(melt, rel=1e-6)
    # The documented run scored the same way, and the table shows both.
    doc = found["documented_terms"]
    assert "snow " in out and "melt " in out and f"{doc[1][0]:.1f}" in out
    # One calibration on both, one without each: 3 x 10 runs, and two table rows.
    assert [row[0] for row in found["leave_one_out"]] == ["snow", "melt"]
    assert "leave-one-case-out" in out
    # The band of the behavioural sets holds the best run.
    for (low, high), best in zip(found["bands"], (snow, melt)):
        assert (low <= high).all()
    frame = pd.read_csv(case / "calibrated" / "melt" / "equifinality.csv", index_col=0)
    assert ((frame["low_kg_m2"] <= frame["best_kg_m2"] + 1e-9) &
            (frame["best_kg_m2"] <= frame["high_kg_m2"] + 1e-9)).all()
    assert os.listdir(case / "tmp") == []


def test_leave_one_out_fits_without_each_case_and_scores_it():
    # Three cases whose RMSE is |x - a|: fitted on a subset, the best x is
    # the mean of its a (the least-squares stand-in of a calibration).
    a = {"A": 1.0, "B": 2.0, "C": 6.0}
    fitted_on = []

    def fit(names):
        fitted_on.append(names)
        return np.mean([a[n] for n in names])

    rows = calibrate.leave_one_out(list(a), fit, lambda name, x: (abs(x - a[name]), 0))
    assert fitted_on == [["B", "C"], ["A", "C"], ["A", "B"]]
    # without A: x = 4, A scores 3; without B: x = 3.5, B scores 1.5; without C: x = 1.5, C scores 4.5
    assert [(n, x, t) for n, x, t in rows] == [("A", 4.0, (3.0, 0)), ("B", 3.5, (1.5, 0)), ("C", 1.5, (4.5, 0))]


def test_the_prior_penalises_leaving_the_documented_values():
    problem = calibrate.Problem.__new__(calibrate.Problem)
    problem.names = ["avo", "zo"]
    problem.bounds = [(0.85, 0.98), (0.001, 0.011)]
    problem.documented = np.array([0.95, 0.005])
    problem.priors = np.array([10.0, 2.0])
    assert problem.prior([0.95, 0.005]) == 0
    # avo 0.06 below its documented value in a range of 0.13, zo 0.005 above
    # in a range of 0.01: 10 (0.06/0.13)^2 + 2 (0.5)^2 = 2.1302 + 0.5
    assert problem.prior([0.89, 0.010]) == pytest.approx(10 * (0.06 / 0.13) ** 2 + 0.5, rel=1e-12)
    assert problem.prior([0.89, 0.010]) == pytest.approx(2.6302, abs=1e-4)


def test_the_sets_within_the_margin_are_distinct_and_best_first():
    ev = calibrate.Evaluations.__new__(calibrate.Evaluations)
    ev.xs = [np.array([v]) for v in (1.0, 2.0, 3.0, 2.0, 4.0, 5.0)]
    ev.values = [10.4, 10.0, 12.0, 10.0, 10.5, np.inf]
    ev.best = (10.0, ev.xs[1])
    # within 5 % of 10: 10.0 (twice, the same set), 10.4 and 10.5
    assert calibrate.behavioural(ev, 0.05, 10) == (3, [1, 0, 4])
    assert calibrate.behavioural(ev, 0.05, 2) == (3, [1, 4])
    assert calibrate.behavioural(ev, 0.0, 10) == (1, [1])
    low, high = calibrate.swe_band([[np.array([1.0, 5.0])], [np.array([2.0, 3.0])], [np.array([0.5, 4.0])]])[0]
    assert low.tolist() == [0.5, 3.0] and high.tolist() == [2.0, 5.0]


@pytest.mark.parametrize("daily", ["mean", 6])
def test_the_fast_score_is_that_of_snowsuite_skill(case, daily):
    c = calibrate.Case({"name": "c", "master": str(case / "master.txt"), "observations": str(case / "obs.txt"),
                        "swe_column": 7, "daily": daily, "weight": 1.0, "from": None, "to": None},
                       str(case / "snowpoint"))
    (case / "run").mkdir()
    # a snowpoint process (it keeps its console), whose output stays for the comparison
    steps = backend.run_point(c.run, {"zo": 0.002}, str(case / "run"), dates=True,
                              console=str(case / "run" / "console.txt"))
    c.lay_out(steps)
    r = skill.skill(skill.daily(skill.read_run(case / "run" / "point.out"), daily), c.obs)
    assert c.score(steps.swe, 2.0) == (pytest.approx(r["rmse"], rel=1e-12), abs(r["meltout_error"]))
    # and the reader of the steps reads what snowsuite.io reads
    full = io.read_point(case / "run" / "point.out")
    kind = full["SWE"].dtype  # the loader may keep the model's 4-byte reals
    assert np.array_equal(steps.swe.astype(kind), full["SWE"].to_numpy())
    assert np.asarray(steps.mass_error, dtype=kind) == full["MassError"].iloc[-1]
    assert (calibrate._stamps(steps.dates) == full.index).all()


def start_dask_cluster(tmp_path):
    """A scheduler and two workers on 127.0.0.1, as a user starts them."""
    env = dict(os.environ, PYTHONPATH=PYTHON_DIR + os.pathsep + os.environ.get("PYTHONPATH", ""))
    file = tmp_path / "scheduler.json"
    common = ["--no-dashboard", "--dashboard-address", "127.0.0.1:0"]
    procs = [subprocess.Popen([sys.executable, "-m", "distributed.cli.dask_scheduler", "--host", "127.0.0.1",
                               "--port", "0", "--scheduler-file", str(file), *common],
                              env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)]
    deadline = time.monotonic() + 60
    while not file.exists() and time.monotonic() < deadline:
        time.sleep(0.2)
    for _ in range(2):
        procs.append(subprocess.Popen([sys.executable, "-m", "distributed.cli.dask_worker", "--scheduler-file",
                                       str(file), "--nworkers", "1", "--nthreads", "1", "--host", "127.0.0.1",
                                       *common], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                      cwd=tmp_path))
    import json

    from distributed import Client
    address = json.loads(file.read_text())["address"]
    with Client(address, timeout=30) as client:
        client.wait_for_workers(2, timeout=60)
    return address, procs


def listening(pid):
    """The addresses on which a process and its children listen (TCP), from /proc."""
    inodes = set()
    for p in [pid] + descendants(pid):
        try:
            for fd in os.listdir(f"/proc/{p}/fd"):
                target = os.readlink(f"/proc/{p}/fd/{fd}")
                if target.startswith("socket:["):
                    inodes.add(target[8:-1])
        except OSError:
            continue
    found = []
    for table, width in (("/proc/net/tcp", 8), ("/proc/net/tcp6", 32)):
        with open(table) as f:
            for line in f.readlines()[1:]:
                fields = line.split()
                if fields[3] == "0A" and fields[9] in inodes:  # LISTEN
                    host, port = fields[1].split(":")
                    if width == 8:
                        host = ".".join(str(int(host[i:i + 2], 16)) for i in (6, 4, 2, 0))
                    found.append(f"{host}:{int(port, 16)}")
    return found


def test_the_same_numbers_serial_on_a_local_cluster_and_on_a_scheduler(case, tmpdir_of, capsys):
    pytest.importorskip("distributed", reason="Dask not found: ./setup installs python3-distributed")
    tmpdir_of(case / "tmp")
    config = calibrate.load_config(case / "calibrate.toml")
    config["optimizer"]["budget"] = 20
    address, procs = start_dask_cluster(case)
    assert all(a.startswith("127.0.0.1:") for p in procs for a in listening(p.pid)), \
        [listening(p.pid) for p in procs]
    found = []
    try:
        for eng in (engine.Engine(serial=True), engine.Engine(workers=2), engine.Engine(scheduler=address)):
            with eng:
                if eng.cluster is not None:  # the local cluster listens on the loopback only
                    assert all(a.startswith("127.0.0.1:") for a in listening(os.getpid())), listening(os.getpid())
                r = calibrate.calibrate(config, str(case / "snowpoint"), eng)
            found.append((r["evaluations"].xs, r["evaluations"].values, r["best"][0]))
        assert "2 workers of the scheduler at " + address in capsys.readouterr().out
    finally:
        for p in procs:
            p.terminate()
        for p in procs:
            p.wait(timeout=30)
    serial = found[0]
    assert len(serial[0]) == 20
    for other in found[1:]:
        assert [x.tolist() for x in other[0]] == [x.tolist() for x in serial[0]]
        assert other[1] == serial[1] and other[2] == serial[2]


@pytest.mark.parametrize("signum", [signal.SIGTERM, signal.SIGINT])
def test_a_signal_stops_the_workers_removes_the_folders_and_ends_by_it(case, signum):
    pytest.importorskip("distributed", reason="Dask not found: ./setup installs python3-distributed")
    (case / "calibrate.toml").write_text(CONFIG.replace("budget = 12", "budget = 100000\ntol = 0"))
    env = dict(os.environ, TMPDIR=str(case / "tmp"), PYTHONPATH=PYTHON_DIR)
    p = subprocess.Popen([sys.executable, "-m", "snowsuite.calibrate", str(case / "calibrate.toml"),
                          "--snowpoint", str(case / "snowpoint"), "--workers", "2"],
                         env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    # Once the two workers are up, the calibration of 100000 runs is well under way in 2 s.
    deadline = time.monotonic() + 60
    while len(descendants(p.pid)) < 2 and time.monotonic() < deadline:
        time.sleep(0.1)
    time.sleep(2)
    below = descendants(p.pid)
    assert len(below) >= 2 and p.poll() is None, "the workers are processes of their own"
    p.send_signal(signum)
    out, err = p.communicate(timeout=60)
    assert p.returncode == -signum, err
    assert "Traceback" not in err and "Error" not in err, err
    assert f"calibrate: stopped by {signal.Signals(signum).name}; the workers are stopped and the temporary " \
           "folders removed" in err
    time.sleep(0.5)
    assert running(below) == [], "processes left running"
    assert os.listdir(case / "tmp") == []
    assert not (case / "calibrated").exists()


def test_failed_runs_are_reported(case, tmpdir_of, capsys):
    (case / "snowpoint").write_text("#!/bin/sh\necho 'snowpoint: param.dat line 6: zo is 0' >&2\nexit 1\n")
    assert run(case, tmpdir_of, "--serial", "--budget", "5") == 1
    err = capsys.readouterr().err
    assert err.startswith("calibrate: snowpoint ended with status 1: snowpoint: param.dat line 6: zo is 0"), err
    assert os.listdir(case / "tmp") == []


def test_an_output_folder_holding_the_inputs_is_refused(case, tmpdir_of, capsys):
    # With one case the calibrated files go into the output folder itself;
    # with two, into a folder of each case's name, and "snow" holds its files.
    (case / "snow").mkdir()
    for name in ("param.dat", "site.dat", "coef.dat", "forcing.dat", "master.txt", "obs.txt"):
        (case / "snow" / name).write_text((case / name).read_text())
    (case / "two.toml").write_text(TWO_CASES.replace('"master.txt"', '"snow/master.txt"')
                                   .replace('"obs.txt"', '"snow/obs.txt"'))
    for config, inputs in (("calibrate.toml", case), ("two.toml", case / "snow")):
        before = {n: (inputs / n).read_text() for n in ("param.dat", "site.dat", "master.txt")}
        assert run(case, tmpdir_of, "--serial", "--output", str(case), config=config) == 1
        err = capsys.readouterr().err
        assert "holds the run's input" in err and "choose another output folder" in err, err
        assert {n: (inputs / n).read_text() for n in before} == before
        assert not (inputs / "point.out").exists()


@pytest.mark.parametrize("edit, message", [
    (("zo = [0.001, 0.01]", "zoo = [0.001, 0.01]"), "parameters.zoo: not a parameter or site variable"),
    (("zo = [0.001, 0.01]", "zo = [0.01, 0.001]"), "parameters.zo takes [lower, upper] with lower below upper"),
    (("zo = [0.001, 0.01]", "zo = {bounds = [0.001, 0.01], prior = -1}"), "parameters.zo: prior must be"),
    (("budget = 12", "budget = 0"), "optimizer.budget must be a whole number of 1 or more"),
    (("budget = 12", "budget = 12\nmaxiter = 3"), "unknown setting optimizer.maxiter"),
    (("budget = 12", "budget = 4"), "a budget of 4 runs is less than one population of 5"),
    (('output = "calibrated"', 'output = "calibrated"\nswe_column = "7"'),
     "swe_column must be a column number of 4 or more"),
    (('master = "master.txt"', 'master = "none.txt"'), "none.txt"),
    (("[parameters]\nzo = [0.001, 0.01]\navo = [0.8, 0.95]\n", ""), "[parameters] names no parameter"),
    (('df = "the', 'avo = "the'), "avo is both calibrated and fixed"),
    (('df = "the gauge\'s undercatch is not known"', 'df = ""'), "fixed.df takes the reason"),
    (('output = "calibrated"', 'output = "calibrated"\nto = "2006-02-30"'), "to is a day, YYYY-MM-DD"),
    (('output = "calibrated"', 'output = "calibrated"\nfrom = 2007-01-01'), "no observed water equivalent from"),
])
def test_config_faults_are_named(case, tmpdir_of, capsys, edit, message):
    (case / "calibrate.toml").write_text(CONFIG.replace(*edit))
    assert run(case, tmpdir_of, "--serial") == 1
    err = capsys.readouterr().err
    assert err.startswith("calibrate: ") and message in err, err


def test_calibrating_the_snowfall_multiplier_says_what_it_stands_for(case, tmpdir_of, capsys):
    (case / "calibrate.toml").write_text(CONFIG.replace("[fixed]\ndf = \"the gauge's undercatch is not known\"\n",
                                                        "df = [0.8, 1.2]\n"))
    assert run(case, tmpdir_of, "--serial", "--budget", "15") == 0
    assert "hold it fixed unless the undercatch is known" in capsys.readouterr().err


def test_without_its_forcing_the_example_says_what_makes_it(case, tmpdir_of, capsys):
    (case / "forcing.dat").unlink()
    assert run(case, tmpdir_of, "--serial") == 1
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


def _divide(shared, item):
    return shared / item


# The work reports its own faults as results; a fault of the cluster's (here
# a task that raises) is an error of the engine, not a traceback.
def test_a_task_the_cluster_fails_is_an_engine_error():
    pytest.importorskip("distributed", reason="Dask not found: ./setup installs python3-distributed")
    with engine.Engine(workers=1) as eng:
        assert eng.map(_divide, [1, 2, 4], 8) == [8, 4, 2]
        with pytest.raises(engine.EngineError, match="the Dask cluster failed a task: ZeroDivisionError"):
            eng.map(_divide, [1, 0], 8)


def test_observations_as_csv_calibrate_as_the_text_file_does(case, tmpdir_of, capsys):
    # The same days as OBS, as a CSV file of a date and the SWE in kg/m2: with
    # no swe_column the first "swe..." column is the water equivalent.
    rows = [line.split() for line in OBS.splitlines()]
    (case / "obs.csv").write_text("date,swe_mm\n" + "".join(
        f"{y}-{int(m):02d}-{int(d):02d},{swe}\n" for y, m, d, *_, swe, _a, _b in rows))
    (case / "csv.toml").write_text(CONFIG.replace('"obs.txt"', '"obs.csv"'))
    assert run(case, tmpdir_of, "--serial") == 0
    text = capsys.readouterr().out.splitlines()
    assert run(case, tmpdir_of, "--serial", config="csv.toml") == 0
    # every line but the first, which gives the runs' speed
    assert capsys.readouterr().out.replace("obs.csv", "obs.txt").splitlines()[1:] == text[1:]
