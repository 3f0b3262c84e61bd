"""The ensemble on Dask: the parameter sets, the CSV against the job-list
recipe's, the same rows on every engine, only the summary kept by default,
and the example rows of docs/ensemble.md as the build gives them."""

import os
import re
import subprocess

import numpy as np
import pytest
from processes import descendants, running

from snowsuite import backend, engine, ensemble

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.abspath(os.path.join(HERE, "..", ".."))
RECIPE = os.path.join(ROOT, "examples", "ensemble")
EXAMPLE = os.path.join(ROOT, "examples", "point")
BIN = os.path.join(ROOT, "build", "bin")
SNOWPOINT = os.environ.get("SNOWPOINT", os.path.join(BIN, "snowpoint"))
POINTTABLE = os.environ.get("POINTTABLE", os.path.join(BIN, "pointtable"))
MAKE_POINT_FORCING = os.environ.get("MAKE_POINT_FORCING", os.path.join(BIN, "make_point_forcing"))


def need(*programs):
    for p in programs:
        if not os.access(p, os.X_OK):
            pytest.skip(f"{p} not built: build the suite, or set its variable")


@pytest.fixture
def forcing(tmp_path):
    """Two days from 15 January 2011 on bare ground: ten hours of snow at
    -10 C (1 mm/hr), then warm dry air: the peak is 0.01 m x df less a
    little sublimation, at the end of the tenth hour."""
    lines = ["1 15 2011 0 1 0 0 0 -9999", "0 4 1"]
    lines += ["-10 0.001 2 0.9 8 0 0 2 0"] * 10 + ["8 0 4 0.5 8 0 0 2 0"] * 38
    path = tmp_path / "forcing.dat"
    path.write_text("\n".join(lines) + "\n")
    return path


# The Halton points 1..3 in bases 2, 3, 5, 7 and 11 over the ranges, to four
# digits: df 0.8 + 0.4 u; train 2 + 2 u; tsnow -2 + 2 u; ksat 10 x 4^u (log
# scale over 10..40); fsmelt u.
#   run 1: u = 1/2, 1/3, 1/5, 1/7, 1/11 -> 1, 2.667, -1.6, 12.19, 0.09091
#   run 2: u = 1/4, 2/3, 2/5, 2/7, 2/11 -> 0.9, 3.333, -1.2, 14.86, 0.1818
#   run 3: u = 3/4, 1/9, 3/5, 3/7, 3/11 -> 1.1, 2.222, -0.8, 18.11, 0.2727
def test_run_k_takes_halton_point_k():
    ranges = ensemble.read_ranges(os.path.join(RECIPE, "ranges"))
    assert [r[0] for r in ranges] == ["df", "train", "tsnow", "ksat", "fsmelt"]
    assert ensemble.parameter_sets(ranges, 3) == [["1", "2.667", "-1.6", "12.19", "0.09091"],
                                                  ["0.9", "3.333", "-1.2", "14.86", "0.1818"],
                                                  ["1.1", "2.222", "-0.8", "18.11", "0.2727"]]


# The summary reads the run as the job list's collect reads the table: six
# significant digits (0.01000011 and 0.01000014 are both 0.0100001, so the
# peak is the first of them), times to the nearest minute (an hour of
# 10.9999998 is 11:00), the melt-out the end of the step after the last snow.
@pytest.mark.parametrize("hours, swe, want", [
    ([10, 10.9999998, 12, 13, 14], [0.005, 0.01000011, 0.01000014, 0.002, 0],
     ["0.0100001", "2011-01-15 11:00", "2011-01-15 14:00", "1e-07"]),
    ([0.38472176, 1.38472176, 2.38472176], [0.001, 0.002, 0.003],
     ["0.003", "2011-01-15 02:23", "", "1e-07"]),
    ([1, 2, 3], [0, 0, 0], ["0", "", "", "1e-07"]),
    ([23.5, 0.5, 1.5], [0.002, 0, 0.001], ["0.002", "2011-01-15 23:30", "", "1e-07"]),
])
def test_a_run_is_summarised_as_the_job_list_summarises_it(hours, swe, want):
    dates = np.array([[2011, 1, 15, h] for h in hours], dtype=float)
    assert ensemble.summarise(backend.Steps(dates, np.array(swe), 1e-7)) == want


def job_list_csv(tmp_path, forcing, n):
    """The same ensemble through make-runs, its jobs one after the other, and collect."""
    out = tmp_path / "jobs"
    env = dict(os.environ, SNOWPOINT=SNOWPOINT, POINTTABLE=POINTTABLE)
    subprocess.run([os.path.join(RECIPE, "make-runs"), str(n), str(out), str(forcing)], env=env, check=True,
                   capture_output=True)
    for job in (out / "jobs.txt").read_text().splitlines():
        subprocess.run(["bash", "-c", job], check=True, capture_output=True)
    subprocess.run([os.path.join(RECIPE, "collect"), str(out)], check=True)
    return (out / "ensemble.csv").read_text(), out


def test_the_rows_are_the_job_lists_on_every_engine_and_only_the_summary_stays(tmp_path, forcing):
    need(SNOWPOINT, POINTTABLE)
    pytest.importorskip("distributed", reason="Dask not found: ./setup installs python3-distributed")
    ranges = os.path.join(RECIPE, "ranges")
    texts = []
    for name, eng in (("serial", engine.Engine(serial=True)), ("local", engine.Engine(workers=2))):
        with eng:
            rows, failures = ensemble.run_ensemble(3, tmp_path / name, EXAMPLE, str(forcing), ranges, eng,
                                                   SNOWPOINT)
        assert failures == []
        texts.append((tmp_path / name / "ensemble.csv").read_text())
        # by default nothing of the runs themselves stays
        assert sorted(os.listdir(tmp_path / name)) == ["ensemble.csv", "parameters.csv"]
    want, jobs = job_list_csv(tmp_path, forcing, 3)
    assert texts[0] == texts[1] == want
    # the job list keeps only the summary by default as well
    assert sorted(os.listdir(jobs / "runs" / "run-0001")) == ["console.txt", "master.txt", "param.dat",
                                                            "site.dat", "summary.csv"]
    # peak 0.01 m x df (within 3 %: sublimation) at the end of the tenth hour
    for line in want.splitlines()[1:]:
        f = line.split(",")
        assert 0.0097 * float(f[1]) < float(f[6]) < 0.0103 * float(f[1]) and f[7] == "2011-01-15 10:00", line


def test_keep_runs_keeps_each_runs_folder_and_a_failed_run_keeps_its_row(tmp_path, forcing):
    need(SNOWPOINT, POINTTABLE)
    r = subprocess.run(["/usr/bin/env", "python3" if not os.path.exists("/usr/bin/python3") else "/usr/bin/python3",
                        "-m", "snowsuite.ensemble", "2", str(tmp_path / "out"), "--example", EXAMPLE,
                        "--forcing", str(forcing), "--serial", "--keep-runs", "--snowpoint", SNOWPOINT,
                        "--pointtable", POINTTABLE], cwd=os.path.dirname(HERE), capture_output=True, text=True)
    assert r.returncode == 0, r.stderr
    run2 = tmp_path / "out" / "runs" / "run-0002"
    assert sorted(os.listdir(run2)) == ["console.txt", "master.txt", "param.dat", "point.out", "point.table",
                                        "site.dat", "summary.csv"]
    rows = (tmp_path / "out" / "ensemble.csv").read_text().splitlines()
    assert (run2 / "summary.csv").read_text().strip() == rows[2].split(",", 6)[6]
    # a range that puts train below tsnow in every run: rows without results, status 1
    bad = tmp_path / "ranges"
    bad.write_text("train param 1 -3 -2.5 linear\n")
    r = subprocess.run(["/usr/bin/python3", "-m", "snowsuite.ensemble", "2", str(tmp_path / "bad"), "--example",
                        EXAMPLE, "--forcing", str(forcing), "--serial", "--ranges", str(bad), "--snowpoint",
                        SNOWPOINT], cwd=os.path.dirname(HERE), capture_output=True, text=True)
    assert r.returncode == 1
    assert "ensemble: 2 run(s) without results: run-0001 run-0002" in r.stderr
    assert (tmp_path / "bad" / "ensemble.csv").read_text().splitlines()[1].endswith(",,,,")


def documented_rows():
    text = open(os.path.join(ROOT, "docs", "ensemble.md"), encoding="utf-8").read()
    block = re.search(r"For N = 4\b.*?```\n(.*?)```", text, re.S)
    assert block, "docs/ensemble.md: no example block after \"For N = 4\""
    return block.group(1).splitlines()


# The rows docs/ensemble.md shows are those the build gives for N = 4 of the
# example season; a build with 8-byte reals gives the same to rounding.
def test_the_documented_example_rows_are_what_the_build_gives(tmp_path):
    need(SNOWPOINT, MAKE_POINT_FORCING)
    subprocess.run([MAKE_POINT_FORCING, str(tmp_path / "forcing.dat")], check=True, capture_output=True)
    with engine.Engine(serial=True) as eng:
        ensemble.run_ensemble(4, tmp_path, EXAMPLE, str(tmp_path / "forcing.dat"), os.path.join(RECIPE, "ranges"),
                              eng, SNOWPOINT)
    got = (tmp_path / "ensemble.csv").read_text().splitlines()
    want = documented_rows()
    how = ("docs/ensemble.md's example rows are not what the build gives: show those of "
           "examples/ensemble/run 4 OUTDIR (OUTDIR/ensemble.csv)")
    if os.environ.get("SNOW_REAL", "float") == "float":
        assert got == want, how
        return
    assert len(got) == len(want) and got[0] == want[0], how
    for g, w in zip(got[1:], want[1:]):
        g, w = g.split(","), w.split(",")
        assert g[:6] == w[:6] and g[7:9] == w[7:9]
        assert float(g[6]) == pytest.approx(float(w[6]), rel=1e-4) and abs(float(g[9])) < 1e-5


def test_a_signal_ends_the_ensemble_cleanly(tmp_path, forcing):
    need(SNOWPOINT)
    pytest.importorskip("distributed", reason="Dask not found: ./setup installs python3-distributed")
    import signal
    import sys
    import time

    (tmp_path / "tmp").mkdir()
    env = dict(os.environ, TMPDIR=str(tmp_path / "tmp"),
               PYTHONPATH=os.pathsep.join([os.path.dirname(HERE), os.environ.get("PYTHONPATH", "")]))
    p = subprocess.Popen([sys.executable, "-m", "snowsuite.ensemble", "100000", str(tmp_path / "out"), "--example",
                          EXAMPLE, "--forcing", str(forcing), "--workers", "2", "--snowpoint", SNOWPOINT],
                         env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    deadline = time.monotonic() + 60
    while len(descendants(p.pid)) < 2 and time.monotonic() < deadline:
        time.sleep(0.1)
    time.sleep(2)
    below = descendants(p.pid)
    assert len(below) >= 2 and p.poll() is None
    p.send_signal(signal.SIGTERM)
    _, err = p.communicate(timeout=60)
    assert p.returncode == -signal.SIGTERM, err
    assert "ensemble: stopped by SIGTERM; the workers are stopped and the temporary folders removed" in err
    assert "Traceback" not in err, err
    time.sleep(0.5)
    assert running(below) == [], "processes left running"
    assert os.listdir(tmp_path / "tmp") == []
    assert not (tmp_path / "out" / "ensemble.csv").exists()
