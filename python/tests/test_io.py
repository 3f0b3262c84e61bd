"""The loaders of snowsuite.io on small hand-made files, and on the outputs of
the built programs (found through the environment variables that the ctest
entry sets: SNOWPOINT, POINTTABLE, SNOW2NC, ...; those tests are skipped,
saying why, when a program is not built)."""

import datetime
import os
import shutil
import subprocess

import numpy as np
import pandas as pd
import pytest

from snowsuite import io, schema

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.abspath(os.path.join(HERE, "..", ".."))
BIN = os.path.join(SOURCE, "build", "bin")


def program(name):
    """The path of a built program, or a skip that says how to get it."""
    path = os.environ.get(name.upper(), os.path.join(BIN, name))
    if not os.access(path, os.X_OK):
        pytest.skip(f"{name} is not built ({path}): build it, or set {name.upper()}")
    return path


@pytest.fixture(params=["extension", "numpy"])
def reader(request, monkeypatch):
    """The loaders through the extension's reader, then through numpy's."""
    if request.param == "extension":
        if io._model is None:
            pytest.skip("the extension snowsuite._model is not built (pybind11-dev)")
    else:
        monkeypatch.setattr(io, "_model", None)
    return request.param


def record(n, date, base=0):
    """A record of n values: the date, then value k = 5..n as k + base,
    written as the models write them (snowpoint: 13, 22 and 1 a line)."""
    values = date.split() + [str(k + base) for k in range(5, n + 1)]
    if n == 36:
        cuts = [13, 35]
    elif n == 44:
        cuts = [13, 35]
    else:
        cuts = []
    lines, start = [], 0
    for cut in cuts + [n]:
        lines.append(" ".join(values[start:cut]))
        start = cut
    return "\n".join(lines) + "\n"


@pytest.mark.usefixtures("reader")
def test_point_output_is_a_frame_of_its_quantities_along_its_stamps(tmp_path):
    out = tmp_path / "point.out"
    out.write_text(record(36, "2011 1 15 1") + record(36, "2011 1 15 2.5", 100))
    frame = io.read_point(out)
    assert frame.index.name == "time"
    assert list(frame.index) == [pd.Timestamp("2011-01-15 01:00"), pd.Timestamp("2011-01-15 02:30")]
    # SWE is value 15: 15 and 115; the mass balance error the last, 36.
    assert list(frame["SWE"]) == [15, 115]
    assert list(frame["MassError"]) == [36, 136]
    assert (frame.dtypes == np.dtype(io.REAL)).all()
    assert frame.attrs["units"]["SWE"] == "m" and frame.attrs["labels"]["SWE"] == "SWE(m)"
    assert frame.attrs["units"]["Qh"] == "kJ m-2 h-1"
    # The tables' labels, as the frames were named before the short names.
    labelled = io.read_point(out, names="labels")
    assert list(labelled.columns) == io.POINT_LABELS[4:]
    assert list(labelled["SWE(m)"]) == [15, 115]
    assert np.array_equal(labelled.to_numpy(), frame.to_numpy())


@pytest.mark.usefixtures("reader")
@pytest.mark.parametrize("hour, stamp", [
    ("0", "2011-01-15 00:00:00"),
    ("12.5", "2011-01-15 12:30:00"),
    ("0.30000001", "2011-01-15 00:18:00"),
    ("23.9999981", "2011-01-16 00:00:00"),
    # The basin's sub-step clock keeps its solar-time shift out of the date.
    ("24.25", "2011-01-16 00:15:00"),
    ("-0.75", "2011-01-14 23:15:00"),
])
def test_stamps_to_the_second_with_the_hour_carried_into_the_date(tmp_path, hour, stamp):
    out = tmp_path / "basin.out"
    out.write_text(record(29, "2011 1 15 " + hour))
    assert io.read_basin(out).index[0] == pd.Timestamp(stamp)


@pytest.mark.parametrize("zone, stamp", [
    ({}, "2011-01-15 01:00:00"),
    ({"utc_offset": 1}, "2011-01-15 01:00:00+01:00"),
    ({"utc_offset": -3.5}, "2011-01-15 01:00:00-03:30"),
    ({"utc_offset": "+05:45"}, "2011-01-15 01:00:00+05:45"),
    # Solar time at 15 E runs an hour ahead of UTC; at 5.5 W 22 minutes behind.
    ({"longitude": 15}, "2011-01-15 00:00:00+00:00"),
    ({"longitude": -5.5}, "2011-01-15 01:22:00+00:00"),
])
def test_time_zones(tmp_path, zone, stamp):
    out = tmp_path / "point.out"
    out.write_text(record(36, "2011 1 15 1"))
    index = io.read_point(out, **zone).index
    assert index[0] == pd.Timestamp(stamp)
    assert (index.tz is None) == (zone == {})


@pytest.mark.parametrize("zone, message", [
    ({"utc_offset": 1, "longitude": 15}, "not both"),
    ({"utc_offset": 0.01}, "whole minutes"),
    ({"longitude": 200}, "-180 to 180"),
])
def test_zones_that_are_none(tmp_path, zone, message):
    out = tmp_path / "point.out"
    out.write_text(record(36, "2011 1 15 1"))
    with pytest.raises(ValueError, match=message):
        io.read_point(out, **zone)


@pytest.mark.parametrize("n, kind, labels", [
    (36, "point", io.POINT_LABELS),
    (29, "basin", io.BASIN_LABELS),
    (44, "basinfull", io.BASIN_DETAIL_LABELS),
])
def test_the_kind_of_a_model_file_is_told_by_its_first_lines(tmp_path, n, kind, labels):
    out = tmp_path / "model.out"
    out.write_text(record(n, "2011 1 15 1") + record(n, "2011 1 15 2"))
    assert len(labels) == n
    frame = io.load(out)
    assert list(frame.columns) == [q.name for q in schema.quantities(kind)][4:]
    assert frame.equals(io.read_output(out, kind))
    assert list(io.read_output(out, names="labels").columns) == labels[4:]


@pytest.mark.usefixtures("reader")
def test_faults_of_a_model_file_are_errors_naming_it(tmp_path):
    cut = tmp_path / "cut.out"
    cut.write_text(record(36, "2011 1 15 1") + "2011 1 15 2 5 6\n")
    with pytest.raises(ValueError, match=r"cut.out: 42 values are 1 whole records of 36 and 6 more"):
        io.read_point(cut)
    bad = tmp_path / "bad.out"
    bad.write_text(record(36, "2011 1 15 1") + "2011 1 15 windy\n")
    with pytest.raises(ValueError, match=r"bad.out line 4: expected a real number, found 'windy'"):
        io.read_point(bad)
    odd = tmp_path / "odd.out"
    odd.write_text("1 2 3\n")
    with pytest.raises(ValueError, match=r"give kind="):
        io.read_output(odd)


@pytest.mark.usefixtures("reader")
def test_plain_and_csv_tables(tmp_path):
    labels = " ".join(io.BASIN_LABELS)
    table = tmp_path / "basin.table"
    # As basintable writes it: a blank after every value, an empty last line.
    rows = ["2011 1 15 1 " + " ".join(str(k) for k in range(5, 30)) + " ",
            "2011 1 15 2 " + " ".join(str(k + 100) for k in range(5, 30)) + " "]
    table.write_text(labels + " \n" + "\n".join(rows) + "\n\n")
    frame = io.read_table(table)
    assert list(frame.columns) == [q.name for q in schema.quantities("basin")][4:]
    assert list(frame.index) == [pd.Timestamp("2011-01-15 01:00"), pd.Timestamp("2011-01-15 02:00")]
    assert list(frame["W"]) == [13, 113]
    assert list(io.read_table(table, names="labels")["W(m)"]) == [13, 113]

    csv = tmp_path / "basin.csv"
    csv.write_text("time," + ",".join(io.BASIN_LABELS) + "\n"
                   + "2011-01-15T00:00:00Z,2011,1,15,1," + ",".join(str(k) for k in range(5, 30)) + "\n")
    frame = io.read_table(csv)
    assert frame.index[0] == pd.Timestamp("2011-01-15 00:00", tz="UTC")
    assert frame["W"].iloc[0] == 13

    cut = tmp_path / "cut.table"
    cut.write_text(labels + " \n" + rows[0] + "\n2011 1 15 2 5 6 \n")
    with pytest.raises(ValueError, match="cut short"):
        io.read_table(cut)


@pytest.mark.usefixtures("reader")
# A word among the numbers of a table names its line: the header is line 1, a
# blank line holds no record (line 3 below), so the second record is line 4.
def test_a_word_in_a_table_is_an_error_naming_its_line(tmp_path):
    labels = " ".join(io.BASIN_LABELS)
    table = tmp_path / "basin.table"
    values = [str(k) for k in range(5, 30)]
    values[8] = "windy"
    table.write_text(labels + "\n2011 1 15 1 " + " ".join(str(k) for k in range(5, 30)) + "\n\n"
                     + "2011 1 15 2 " + " ".join(values) + "\n")
    with pytest.raises(ValueError, match=r"basin.table line 4: expected a real number, found 'windy'"):
        io.read_table(table)
    csv = tmp_path / "basin.csv"
    csv.write_text("time," + ",".join(io.BASIN_LABELS) + "\n"
                   + "2011-01-15T00:00:00Z,2011,1,15,1," + ",".join(values) + "\n")
    with pytest.raises(ValueError, match=r"basin.csv line 2: expected a real number, found 'windy'"):
        io.read_table(csv)


# The outputs of the built programs: the same run through every loader.

@pytest.fixture(scope="module")
def point_run(tmp_path_factory):
    snowpoint = program("snowpoint")
    make_forcing = program("make_point_forcing")
    run = tmp_path_factory.mktemp("point")
    for name in ("master.txt", "param.dat", "site.dat", "coef.dat"):
        shutil.copy(os.path.join(SOURCE, "examples", "point", name), run)
    (run / "out").mkdir()
    # Three days of the example season from 10 January 2011, on bare ground.
    subprocess.run([make_forcing, "out/forcing.dat", "3", "2011", "1", "10"], cwd=run, check=True,
                   stdout=subprocess.DEVNULL)
    subprocess.run([snowpoint, "master.txt"], cwd=run, check=True, stdout=subprocess.DEVNULL)
    return run


def test_a_point_run_loads_the_same_through_every_path(point_run):
    out = point_run / "out" / "point.out"
    frame = io.read_point(out)
    assert len(frame) == 72
    assert frame.index[0] == pd.Timestamp("2011-01-10 01:00")
    assert frame.index[-1] == pd.Timestamp("2011-01-13 00:00")
    # The model's own text, value for value, in the model's reals.
    model = np.array([float(w) for w in out.read_text().split()], dtype=io.REAL).reshape(-1, 36)
    assert np.array_equal(frame.to_numpy(), model[:, 4:])

    subprocess.run([program("pointtable"), "--csv", out, point_run / "point.csv"], check=True)
    assert io.read_table(point_run / "point.csv").equals(frame)

    # The plain table keeps six significant digits.
    subprocess.run([program("pointtable"), out, point_run / "point.table"], check=True)
    table = io.read_table(point_run / "point.table")
    assert table.index.equals(frame.index)
    assert np.allclose(table.to_numpy(), frame.to_numpy(), rtol=5e-6, atol=1e-30)


def test_a_point_run_through_netcdf(point_run):
    pytest.importorskip("xarray", reason="xarray is not installed: ./setup installs python3-xarray")
    pytest.importorskip("netCDF4", reason="netCDF4 is not installed: ./setup installs python3-netcdf4")
    out = point_run / "out" / "point.out"
    subprocess.run([program("snow2nc"), "point", out, point_run / "point.nc"], check=True)
    ds = io.load(point_run / "point.nc")
    frame = io.read_point(out)
    assert list(pd.DatetimeIndex(ds["time"].values)) == list(frame.index)
    labelled = io.read_point(out, names="labels")
    for name in ds.data_vars:
        label = ds[name].attrs["label"]
        # The model's reals, 4-byte (or 8-byte in a SNOW_REAL=double build), as written.
        assert np.array_equal(ds[name].values, labelled[label].to_numpy(dtype=ds[name].dtype)), name
    ds.close()


def test_a_basin_run_loads_its_two_files(tmp_path):
    snowbasin = program("snowbasin")
    make_forcing = program("make_basin_forcing")
    for name in ("param.dat", "site.dat", "coef.dat", "curve.dat", "master.txt"):
        shutil.copy(os.path.join(SOURCE, "examples", "basin", name), tmp_path)
    (tmp_path / "out").mkdir()
    subprocess.run([make_forcing, "out/forcing.dat", "2"], cwd=tmp_path, check=True,
                   stdout=subprocess.DEVNULL)
    subprocess.run([snowbasin, "master.txt"], cwd=tmp_path, check=True, stdout=subprocess.DEVNULL)
    main = io.load(tmp_path / "out" / "basin.out", names="labels")
    assert list(main.columns) == io.BASIN_LABELS[4:]
    assert len(main) == 48
    assert main.index[0] == pd.Timestamp("2024-10-01 01:00")
    detail_file = tmp_path / "out" / "basin_detail.out"
    if detail_file.stat().st_size:
        detail = io.load(detail_file, names="labels")
        assert list(detail.columns) == io.BASIN_DETAIL_LABELS[4:]
        # At most nsub = 4 core sub-steps per forcing step.
        assert len(detail) <= 4 * 48


# A date that is none, and the zone of a CSV table's time column, read alike
# by both readers.
@pytest.mark.usefixtures("reader")
def test_dates_that_are_none_and_the_zones_of_csv_tables(tmp_path):
    out = tmp_path / "point.out"
    out.write_text(record(36, "2011 1 15 1") + record(36, "2011 2 29 1"))
    with pytest.raises(ValueError, match="record 2: 2011-2-29 is no date"):
        io.read_point(out)
    header = "time," + ",".join(io.POINT_LABELS) + "\n"
    row = ",2011,1,15,1," + ",".join(str(k) for k in range(5, 37)) + "\n"
    for zone, stamp in [("", pd.Timestamp("2011-01-15 01:00")),
                        ("Z", pd.Timestamp("2011-01-15 01:00", tz="UTC")),
                        ("+05:45", pd.Timestamp("2011-01-15 01:00+05:45")),
                        ("-03:30", pd.Timestamp("2011-01-15 01:00-03:30"))]:
        csv = tmp_path / "point.csv"
        csv.write_text(header + "2011-01-15T01:00:00" + zone + row)
        frame = io.read_table(csv)
        assert frame.index[0] == stamp and frame.index[0].utcoffset() == stamp.utcoffset(), zone
        assert frame["SWE"].iloc[0] == 15


# The package's names are the model library's: its schema writes them.
def test_the_schema_is_the_librarys():
    if not getattr(io._model, "has_model", False):
        pytest.skip("the extension snowsuite._model with the model library is not built")
    assert schema._from_library() == schema.TABLES, "run python3 -m snowsuite.schema"
    assert [q.label for q in schema.quantities("point")] == io.POINT_LABELS
    assert [q.label for q in schema.quantities("basin")] == io.BASIN_LABELS
    assert [q.label for q in schema.quantities("basinfull")] == io.BASIN_DETAIL_LABELS
