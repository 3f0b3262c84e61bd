"""The model in-process: the same records as the programs' output files for
both models and every radiation option, forcing from arrays as from the
file, a season split in two through state=, the programs' messages as
errors, runs in two threads at once, settings by name, and many points in
one call (on threads and on Dask)."""

import os
import pickle
import shutil
import subprocess
import threading

import numpy as np
import pandas as pd
import pytest

import snowsuite
from snowsuite import io, model, paramfile

if not getattr(model._model, "has_model", False):
    pytest.skip("the extension snowsuite._model with the model library is not built "
                "(pybind11-dev, python3-dev)", allow_module_level=True)

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.abspath(os.path.join(HERE, "..", ".."))


def program(name):
    path = os.environ.get(name.upper(), os.path.join(SOURCE, "build", "bin", name))
    if not os.access(path, os.X_OK):
        pytest.skip(f"{name} is not built ({path}): build it, or set {name.upper()}")
    return os.path.abspath(path)


def point_forcing(days=3, header="1 15 2011 0 1 0 0 0 -9999", options="0 0 1"):
    """Hourly forcing from 15 January 2011: a cold first day of snowfall, then
    sunny thawing days; every measured column holds a value (shortwave a
    triangle over the day, net radiation, ground heat, longwave)."""
    lines = [header, options]
    for hour in range(days * 24):
        day, h = divmod(hour, 24)
        ta = -6 + 3 * day + 4 * np.sin((h - 9) / 24 * 2 * np.pi)
        p = 0.001 if day == 0 and h < 12 else 0
        sun = max(0.0, 1 - abs(h + 0.5 - 12) / 6)
        qsi = 2400 * sun
        lines.append(f"{ta:.2f} {p} 2.5 {0.9 if day == 0 else 0.6} 9 {qsi:.1f} "
                     f"{0.15 * qsi - 120:.1f} 3 {950 + 10 * day}")
    return "\n".join(lines) + "\n"


def point_folder(folder, irad, iqgopt=1):
    folder.mkdir(parents=True, exist_ok=True)
    for name in ("param.dat", "site.dat", "coef.dat"):
        shutil.copy(os.path.join(SOURCE, "examples", "point", name), folder / name)
    (folder / "forcing.dat").write_text(point_forcing(options=f"0 0 {iqgopt}"))
    (folder / "master.txt").write_text(f"forcing.dat\npoint.out\nparam.dat\nsite.dat\ncoef.dat\n{irad}\n")
    return folder


def run_program(name, folder):
    done = subprocess.run([program(name), "master.txt"], cwd=folder, capture_output=True, text=True)
    return done


# irad 0 estimated, 1 measured shortwave, 2 and longwave, 3 net radiation;
# iqgopt 2 measured and 3 conducted ground heat.
@pytest.mark.parametrize("irad, iqgopt", [(0, 1), (1, 1), (2, 1), (3, 1), (0, 2), (2, 3)])
def test_a_point_run_gives_the_programs_records(tmp_path, monkeypatch, irad, iqgopt):
    folder = point_folder(tmp_path, irad, iqgopt)
    done = run_program("snowpoint", folder)
    assert done.returncode == 0, done.stderr
    monkeypatch.chdir(folder)
    settings = snowsuite.Settings.from_master("master.txt")
    result = snowsuite.run(settings)
    expected = io.read_output("point.out")
    assert result.output.equals(expected)
    assert result.output["SWE"].max() > 0.005  # the test holds snow
    # Console lines as the program's, the mass balance line and the
    # program's own closing account of the integration apart.
    printed = [l for l in done.stdout.splitlines() if not l.startswith("Integration: ")]
    assert printed[-1].startswith("TOTAL MASS BALANCE ERROR = ")
    assert result.console == printed[:-1]
    assert printed[-1] == "TOTAL MASS BALANCE ERROR = " + model._model.format_real(result.state.errmbal)


def basin_folder(folder, irad):
    folder.mkdir(parents=True, exist_ok=True)
    for name in ("param.dat", "site.dat", "coef.dat", "curve.dat"):
        shutil.copy(os.path.join(SOURCE, "examples", "basin", name), folder / name)
    subprocess.run([program("make_basin_forcing"), "forcing.dat", "3"], cwd=folder, check=True,
                   stdout=subprocess.DEVNULL)
    (folder / "master.txt").write_text(
        f"forcing.dat\nbasin.out\nbasin_detail.out\nparam.dat\nsite.dat\ncoef.dat\ncurve.dat\n"
        f"{irad}\n1\n4\n1\n0\n")
    return folder


# irad 0 estimated, 1 and -1 measured shortwave, 2 net radiation.
@pytest.mark.parametrize("irad", [0, 1, -1, 2])
def test_a_basin_run_gives_the_programs_records(tmp_path, monkeypatch, irad):
    folder = basin_folder(tmp_path, irad)
    done = run_program("snowbasin", folder)
    assert done.returncode == 0, done.stderr
    monkeypatch.chdir(folder)
    settings = snowsuite.Settings.from_master("master.txt")
    result = snowsuite.run(settings)
    assert result.output.equals(io.read_output("basin.out", "basin"))
    # The program's lines: the notes on its files, then the run's; the mass
    # balance line and the program's own closing account of the integration
    # apart.
    printed = [l for l in done.stdout.splitlines() if not l.startswith("Integration: ")]
    assert printed[-1].startswith("TOTAL MASS BALANCE ERROR = ")
    assert settings.notes + result.console == printed[:-1]
    assert result.detail.equals(io.read_output("basin_detail.out", "basinfull"))
    assert len(result.detail) > 0


def forcing_frame(path, names, header_lines):
    values = np.loadtxt(path, skiprows=header_lines, ndmin=2)
    return pd.DataFrame(values[:, :len(names)], columns=names)


def test_forcing_from_arrays_is_the_forcing_file(tmp_path, monkeypatch):
    folder = point_folder(tmp_path, 2)
    monkeypatch.chdir(folder)
    settings = snowsuite.Settings.from_master("master.txt")
    frame = forcing_frame("forcing.dat", model.POINT_FORCING, 2)
    from_file = snowsuite.run(settings)
    assert snowsuite.run(settings, forcing=frame).output.equals(from_file.output)
    chosen = snowsuite.run(settings, outputs=["SWE", "Melt"]).output
    assert chosen.equals(from_file.output[["SWE", "Melt"]]) and chosen.attrs["units"]["SWE"] == "m"
    with pytest.raises(ValueError, match="no output 'swe'"):
        snowsuite.run(settings, outputs=["swe"])
    # A quantity the run does not use may be left out; an unknown one is refused.
    assert snowsuite.run(settings, forcing=frame.drop(columns=["qnet"])).output.equals(from_file.output)
    with pytest.raises(ValueError, match="no quantity 'swe'"):
        snowsuite.run(settings, forcing=frame.assign(swe=0.0))


def test_a_season_split_in_two_is_the_season_in_one_piece(tmp_path, monkeypatch):
    folder = point_folder(tmp_path / "point", 0)
    monkeypatch.chdir(folder)
    settings = snowsuite.Settings.from_master("master.txt")
    frame = forcing_frame("forcing.dat", model.POINT_FORCING, 2)
    whole = snowsuite.run(settings, forcing=frame)
    first = snowsuite.run(settings, forcing=frame.iloc[:40])
    second = snowsuite.run(settings, forcing=frame, state=first.state)
    assert pd.concat([first.output, second.output]).equals(whole.output)
    assert second.state.errmbal == whole.state.errmbal

    folder = basin_folder(tmp_path / "basin", 0)
    monkeypatch.chdir(folder)
    settings = snowsuite.Settings.from_master("master.txt")
    frame = forcing_frame("forcing.dat", model.BASIN_FORCING, 3)
    whole = snowsuite.run(settings, forcing=frame)
    first = snowsuite.run(settings, forcing=frame.iloc[:30])
    second = snowsuite.run(settings, forcing=frame, state=first.state)
    assert pd.concat([first.output, second.output]).equals(whole.output)
    assert pd.concat([first.detail, second.detail]).equals(whole.detail)


# The programs' messages: a file's fault names the file and the line as the
# program does; in-memory forcing names the quantity, the row and its time.
def test_errors_carry_the_programs_messages(tmp_path, monkeypatch):
    folder = point_folder(tmp_path, 0)
    forcing = (folder / "forcing.dat").read_text().splitlines()
    forcing[10] = forcing[10].replace(" 2.5 ", " -4 ", 1)  # a negative wind speed
    (folder / "forcing.dat").write_text("\n".join(forcing) + "\n")
    done = run_program("snowpoint", folder)
    assert done.returncode != 0
    message = done.stderr.strip().splitlines()[0]
    assert message.startswith("snowpoint: ")
    monkeypatch.chdir(folder)
    settings = snowsuite.Settings.from_master("master.txt")
    with pytest.raises(snowsuite.ModelError) as e:
        snowsuite.run(settings)
    assert str(e.value) == message[len("snowpoint: "):]
    frame = forcing_frame("forcing.dat", model.POINT_FORCING, 2)
    with pytest.raises(ValueError, match=r"row 9\b.*2011-01-15"):
        snowsuite.run(settings, forcing=frame)
    # A parameter no snow has, refused by the settings' checks as by the program.
    (folder / "forcing.dat").write_text(point_forcing())
    param = (folder / "param.dat").read_text().splitlines()
    param[6] = "-450"  # rho
    (folder / "param.dat").write_text("\n".join(param) + "\n")
    done = run_program("snowpoint", folder)
    assert done.returncode != 0
    settings = snowsuite.Settings.from_master("master.txt")
    with pytest.raises(snowsuite.ModelError) as e:
        snowsuite.run(settings)
    assert str(e.value) == done.stderr.strip().splitlines()[0][len("snowpoint: "):]


def test_settings_by_name(tmp_path, monkeypatch):
    folder = point_folder(tmp_path, 2)
    monkeypatch.chdir(folder)
    settings = snowsuite.Settings.from_master("master.txt")
    param = paramfile.read_param("param.dat")
    assert settings.param.to_dict() == param
    assert settings.param["rho"] == 450
    assert settings.option["irad"] == 2 and isinstance(settings.option["irad"], int)
    assert (settings.start["year"], settings.start["month"], settings.start["day"]) == (2011, 1, 15)
    assert settings.header["iqgopt"] == 1
    settings.param["rho"] = 300.1
    assert settings.param["rho"] == float(io.REAL(300.1))
    with pytest.raises(KeyError, match="rhoo"):
        settings.param["rhoo"]
    with pytest.raises(KeyError):
        settings.param["irad"] = 1  # a setting of another group
    with pytest.raises(ValueError):
        settings.option["irad"] = 1.5
    # A value set by name is named as a setting in the messages, not by
    # the file line that held another value.
    bad = settings.copy()
    bad.start["dt"] = 30
    with pytest.raises(snowsuite.ModelError, match=r"^settings\b"):
        snowsuite.run(bad)
    denser = settings.copy()
    denser.param["rho"] = 500
    assert settings.param["rho"] != denser.param["rho"]
    # A change of a setting changes the run.
    assert not snowsuite.run(denser).output["SWE"].equals(snowsuite.run(settings).output["SWE"])


def test_two_threads_run_at_once_and_give_what_one_gives(tmp_path, monkeypatch):
    folder = point_folder(tmp_path, 0)
    monkeypatch.chdir(folder)
    base = snowsuite.Settings.from_master("master.txt")
    frame = forcing_frame("forcing.dat", model.POINT_FORCING, 2)
    long = pd.concat([frame] * 40, ignore_index=True)  # 120 days, for overlap
    settings = []
    for rho in (250, 450):
        s = base.copy()
        s.param["rho"] = rho
        settings.append(s)
    alone = [snowsuite.run(s, forcing=long).output for s in settings]
    together = [None, None]

    def work(k):
        together[k] = snowsuite.run(settings[k], forcing=long).output

    threads = [threading.Thread(target=work, args=(k,)) for k in range(2)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    for k in range(2):
        assert together[k].equals(alone[k])
    assert not alone[0].equals(alone[1])


@pytest.fixture
def points(tmp_path, monkeypatch):
    """Six points: the test's forcing, warmer by 0 to 2.5 C from point to point."""
    xarray = pytest.importorskip("xarray", reason="xarray is not installed: ./setup installs python3-xarray")
    folder = point_folder(tmp_path, 2)
    monkeypatch.chdir(folder)
    settings = snowsuite.Settings.from_master("master.txt")
    frame = forcing_frame("forcing.dat", model.POINT_FORCING, 2)
    warming = np.arange(6) * 0.5
    data = {n: (("point", "time"), np.repeat(frame[n].to_numpy()[None, :], 6, axis=0))
            for n in model.POINT_FORCING}
    data["ta"] = (("point", "time"), frame["ta"].to_numpy()[None, :] + warming[:, None])
    ds = xarray.Dataset(data, coords={"point": np.arange(6)})
    return settings, frame, ds, warming


def test_run_points_gives_each_points_own_run(points):
    settings, frame, ds, warming = points
    rho = np.array([200, 250, 300, 350, 400, 450.0])
    result = snowsuite.run_points(settings, ds, parameters={"rho": rho}, outputs=["SWE", "Melt"],
                                  threads=3)
    assert result["SWE"].dims == ("point", "time")
    assert result["SWE"].attrs["units"] == "m"
    for p in range(6):
        s = settings.copy()
        s.param["rho"] = rho[p]
        one = snowsuite.run(s, forcing=frame.assign(ta=frame["ta"] + warming[p])).output
        assert np.array_equal(result["SWE"].values[p], one["SWE"].to_numpy()), p
        assert np.array_equal(result["Melt"].values[p], one["Melt"].to_numpy()), p
        assert (pd.DatetimeIndex(result["time"].values) == one.index).all()
    single = snowsuite.run_points(settings, ds, parameters={"rho": rho}, outputs=["SWE", "Melt"],
                                  threads=1)
    assert single.equals(result)
    # A point that cannot run is named with the program's message.
    bad = rho.copy()
    bad[4] = -300
    with pytest.raises(snowsuite.ModelError, match=r"^point 4: settings: rho \(value 7\) = -300: "):
        snowsuite.run_points(settings, ds, parameters={"rho": bad}, threads=3)
    # The same settings by point as a variable of the forcing.
    within = snowsuite.run_points(settings, ds.assign(rho=("point", rho)), outputs=["SWE", "Melt"])
    assert within.equals(result)


def test_run_points_on_a_grid_and_on_dask(points):
    pytest.importorskip("dask", reason="dask is not installed: ./setup installs python3-dask")
    settings, frame, ds, warming = points
    grid = ds.assign_coords(y=("point", [0, 0, 0, 1, 1, 1]), x=("point", [0, 1, 2, 0, 1, 2]))
    grid = grid.set_index(point=["y", "x"]).unstack("point")
    on_grid = snowsuite.run_points(settings, grid)
    flat = snowsuite.run_points(settings, ds)
    assert on_grid["SWE"].dims == ("y", "x", "time")
    assert np.array_equal(on_grid["SWE"].values.reshape(6, -1), flat["SWE"].values)
    # A quantity on time alone is every point's.
    shared = ds.assign(ws=("time", ds["ws"].values[0]), qli=("time", ds["qli"].values[0] + 30))
    each = ds.assign(qli=ds["qli"] + 30)
    assert snowsuite.run_points(settings, shared).equals(snowsuite.run_points(settings, each))
    import dask
    lazy = snowsuite.run_points(settings, ds.chunk({"point": 2}))
    assert lazy["SWE"].chunks is not None
    with dask.config.set(scheduler="threads"):
        assert np.array_equal(lazy["SWE"].values, flat["SWE"].values)
    # On a cluster of distributed: the settings travel to the workers by name.
    distributed = pytest.importorskip("distributed", reason="./setup installs python3-distributed")
    again = pickle.loads(pickle.dumps(settings._s))
    assert model.Settings("point", again).to_dict() == settings.to_dict()
    with distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=False,
                                  dashboard_address=None) as cluster, distributed.Client(cluster):
        assert np.array_equal(lazy["SWE"].values, flat["SWE"].values)


# The forcing header's nine values on a line or over several: read_forcing
# gives the records after it, as the program reads them.
@pytest.mark.parametrize("header", ["1 15 2011 0 1 0 0 0 -9999   a comment",
                                    "1 15 2011 0\n1 0 0 0\n-9999"])
def test_read_forcing_takes_the_records_after_either_header(tmp_path, monkeypatch, header):
    folder = point_folder(tmp_path, 2)
    (folder / "forcing.dat").write_text(point_forcing(header=header))
    monkeypatch.chdir(folder)
    settings = snowsuite.Settings.from_master("master.txt")
    assert settings.state["ts0"] <= -9999
    forcing = snowsuite.read_forcing(settings)
    skip = 2 + header.count("\n")
    assert forcing.equals(forcing_frame("forcing.dat", model.POINT_FORCING, skip).astype(io.REAL))
    assert run_program("snowpoint", folder).returncode == 0
    assert snowsuite.run(settings, forcing=forcing).output.equals(io.read_output("point.out"))


def test_basin_errors_carry_the_programs_messages(tmp_path, monkeypatch):
    folder = basin_folder(tmp_path, 0)
    lines = (folder / "forcing.dat").read_text().splitlines()
    values = lines[7].split()
    values[3] = "0"  # a relative humidity of 0: the basin's dew point has none
    lines[7] = " ".join(values)
    (folder / "forcing.dat").write_text("\n".join(lines) + "\n")
    done = run_program("snowbasin", folder)
    assert done.returncode != 0
    message = done.stderr.strip().splitlines()[0]
    monkeypatch.chdir(folder)
    with pytest.raises(snowsuite.ModelError) as e:
        snowsuite.run(snowsuite.Settings.from_master("master.txt"))
    assert "snowbasin: " + str(e.value) == message
