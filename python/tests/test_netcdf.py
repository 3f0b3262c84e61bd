"""The models' NetCDF output read back with xarray: one station's time
series in the layout CF gives it, the attributes that describe the run, and
times to the second (the programs come from the environment variables that
the ctest entry sets; skipped, saying why, without them or without xarray)."""

import os
import shutil
import subprocess

import numpy as np
import pandas as pd
import pytest

from snowsuite import io

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.abspath(os.path.join(HERE, "..", ".."))
BIN = os.path.join(SOURCE, "build", "bin")


def program(name):
    path = os.environ.get(name.upper(), os.path.join(BIN, name))
    if not os.access(path, os.X_OK):
        pytest.skip(f"{name} is not built ({path}): build it, or set {name.upper()}")
    return path


@pytest.fixture
def xarray():
    pytest.importorskip("netCDF4", reason="netCDF4 is not installed: ./setup installs python3-netcdf4")
    return pytest.importorskip("xarray", reason="xarray is not installed: ./setup installs python3-xarray")


def test_a_point_run_is_a_station_time_series(tmp_path, xarray):
    snowpoint = program("snowpoint")
    for name in ("master.txt", "param.dat", "site.dat", "coef.dat"):
        shutil.copy(os.path.join(SOURCE, "examples", "point", name), tmp_path)
    (tmp_path / "out").mkdir()
    subprocess.run([program("make_point_forcing"), "out/forcing.dat", "3"], cwd=tmp_path,
                   check=True, stdout=subprocess.DEVNULL)
    # The clock of a mean-solar-time forcing at 5.77 E: 23 min 5 s after the hour.
    forcing = tmp_path / "out" / "forcing.dat"
    lines = forcing.read_text().split("\n")
    head = lines[0].split()
    assert head[:5] == ["10", "1", "2010", "0", "1"], lines[0]
    lines[0] = " ".join(head[:3] + ["0.3847222"] + head[4:])
    forcing.write_text("\n".join(lines))
    args = ["--netcdf", "run.nc", "--station-name", "Col de Porte", "--longitude", "5.77",
            "--altitude", "1325", "master.txt"]
    run = subprocess.run([snowpoint] + args, cwd=tmp_path, capture_output=True, text=True)
    if "not built in" in run.stderr:
        pytest.skip(f"{snowpoint} is built without NetCDF: ./setup installs libnetcdf-dev")
    assert run.returncode == 0, run.stderr

    ds = io.read_netcdf(tmp_path / "run.nc")
    # The file: CF and ACDD, the model, its version, its settings, the command.
    assert ds.attrs["featureType"] == "timeSeries"
    assert ds.attrs["Conventions"] == "CF-1.8, ACDD-1.3"
    assert ds.attrs["model"] == "snowpoint"
    version = subprocess.run([snowpoint, "--version"], capture_output=True, text=True).stdout
    assert version == f"snowpoint {ds.attrs['model_version']}\n"
    assert ds.attrs["settings_file"] == "master.txt"
    assert ds.attrs["history"].endswith(
        "snowpoint --netcdf run.nc --station-name 'Col de Porte' --longitude 5.77 "
        "--altitude 1325 master.txt")
    # The station: a scalar with its role, and its place (the latitude from site.dat).
    assert ds["station"].attrs["cf_role"] == "timeseries_id"
    assert ds["station"].item() == "Col de Porte"
    for name, value, units in [("latitude", 40.6, "degrees_north"),
                               ("longitude", 5.77, "degrees_east"), ("altitude", 1325, "m")]:
        assert ds[name].item() == value
        assert ds[name].attrs["standard_name"] == name
        assert ds[name].attrs["units"] == units
    assert ds["altitude"].attrs["positive"] == "up"
    # The data on time alone, the station's variables its coordinates.
    assert ds["SWE"].dims == ("time",)
    assert {"station", "latitude", "longitude", "altitude"} <= set(ds["SWE"].coords)
    # Solar time at 5.77 E is UTC + 23 min 5 s (5.77 x 4 min = 23.08 min): the
    # first step, ending 1 h 23 min 5 s on the run's clock, ends at 1 h UTC.
    assert len(ds.time) == 72
    first = ds.sel(time="2010-10-01T01:00:00")
    assert first["Ta"].item() == ds["Ta"].values[0]
    assert pd.Timestamp(ds.time.values[-1]) == pd.Timestamp("2010-10-04T00:00:00")
    # The same numbers as the text output read with the same zone.
    frame = io.read_point(tmp_path / "out" / "point.out", longitude=5.77, names="labels")
    assert list(pd.DatetimeIndex(ds.time.values).tz_localize("UTC")) == list(frame.index)
    for name in ds.data_vars:
        label = ds[name].attrs["label"]
        assert np.array_equal(ds[name].values, frame[label].to_numpy(dtype=ds[name].dtype)), name
    ds.close()


def test_hours_of_earlier_files_are_read_to_the_second(tmp_path, xarray):
    """A file whose time axis held hours as reals: 1769.99999949138 h is
    read as 1770 h after its origin, so that selecting the time finds it."""
    ds = xarray.Dataset({"SWE": ("time", np.array([0.25], dtype=np.float32))},
                        coords={"time": ("time", [1769.99999949138])})
    ds["time"].attrs["units"] = "hours since 2010-10-01 00:00:00"
    ds.to_netcdf(tmp_path / "old.nc")
    back = io.read_netcdf(tmp_path / "old.nc")
    assert pd.Timestamp(back.time.values[0]) == pd.Timestamp("2010-10-01") + pd.Timedelta(hours=1770)
    assert back.sel(time="2010-12-13T18:00:00")["SWE"].item() == 0.25
    back.close()
