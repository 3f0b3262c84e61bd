"""The Col de Porte forcing path: hours of met.txt through met2csv.py and
csv2forcing, with the units and the shift to solar time worked by hand."""

import os
import subprocess
import sys

import pytest

HERE = os.path.dirname(os.path.abspath(__file__))
MET2CSV = os.path.join(HERE, "..", "..", "examples", "coldeporte", "met2csv.py")
CSV2FORCING = os.environ.get("CSV2FORCING", os.path.join(HERE, "..", "..", "build", "bin", "csv2forcing"))

# Four hours of the Col de Porte layout: year month day hour (UTC), SW, LW
# (W/m2), snowfall, rainfall (kg m-2 s-1), Ta (K), RH (%), wind (m/s), pressure (Pa).
MET = """\
2005  12   1   0     0.0   250.0  .000E+00  .000E+00   270.15    80.0     2.0   87000.
2005  12   1   1     0.0   260.0  5.000E-04 .000E+00   271.15    95.0     3.0   86900.
2005  12   1   2   100.0   300.0  2.500E-04 2.500E-04  273.65   103.0     1.5   86800.
2005  12   1   3    50.0   280.0  .000E+00  1.000E-04  272.15    90.0     0.5   86700.
"""


def met2csv(tmp_path, text=MET):
    (tmp_path / "met.txt").write_text(text)
    return subprocess.run([sys.executable, MET2CSV, "met.txt", "station.csv"], cwd=tmp_path, capture_output=True,
                          text=True)


# Precipitation: (snowfall + rainfall) kg m-2 s-1 x 3600 s = mm/h: 5e-4 -> 1.8,
# 2.5e-4 + 2.5e-4 -> 1.8, 1e-4 -> 0.36. RH 103 % -> 100 %. Mean pressure
# (87000 + 86900 + 86800 + 86700) / 4 = 86850 Pa.
def test_met2csv_writes_the_station_csv(tmp_path):
    r = met2csv(tmp_path)
    assert r.returncode == 0, r.stderr
    assert (tmp_path / "station.csv").read_text() == (
        "timestamp,ta_K,p_mm/h,ws_m/s,rh_%,sw_in_W/m2,lw_in_W/m2\n"
        "2005-12-01T00:00:00Z,270.15,0,2,80,0,250\n"
        "2005-12-01T01:00:00Z,271.15,1.8,3,95,0,260\n"
        "2005-12-01T02:00:00Z,273.65,1.8,1.5,100,100,300\n"
        "2005-12-01T03:00:00Z,272.15,0.36,0.5,90,50,280\n")
    assert r.stdout == ("met2csv: 4 hours 2005-12-01 00:00 to 2005-12-01 03:00 UTC; snowfall 2.7 mm, rainfall "
                        "1.3 mm; relative humidity above 100 % set to 100 % in 1 of them; mean pressure 86850 Pa\n")


# csv2forcing --stamp end --longitude 5.77: the first row closes the hour that
# began at 23:00 UTC on 30 November; 5.77 / 15 h = 1384.8 s, 1385 s rounded:
# 23:23:05 solar time, hour 23 + 1385 / 3600 = 23.384722.
# Units: K - 273.15 (270.15 -> -3, 271.15 -> -2, 273.65 -> 0.5, 272.15 -> -1);
# mm/h / 1000 = m/hr (1.8 -> 0.0018, 0.36 -> 0.00036); % / 100; W/m2 x 3.6 =
# kJ/m2/hr (250 -> 900, 260 -> 936, 300 -> 1080, 280 -> 1008, 100 -> 360, 50 -> 180).
# Daily range on the solar clock: 30 November holds the first hour alone,
# -3 - (-3 + -2) / 2 = -0.5 (its minimum and the next day's -2); 1 December,
# the last day, its maximum less its minimum: 0.5 - (-2) = 2.5.
def test_the_hours_become_a_forcing_file_in_solar_time(tmp_path):
    if not os.access(CSV2FORCING, os.X_OK):
        pytest.skip(f"csv2forcing not built ({CSV2FORCING}): build it, or set CSV2FORCING")
    assert met2csv(tmp_path).returncode == 0
    r = subprocess.run([CSV2FORCING, "--stamp", "end", "--longitude", "5.77", "station.csv", "forcing.dat"],
                       cwd=tmp_path, capture_output=True, text=True)
    assert r.returncode == 0, r.stderr
    assert r.stdout.endswith("; time: mean solar time at longitude 5.77, UTC+00:23:05 (--longitude 5.77)\n")
    # Numbers, not their text: a build with 8-byte reals writes 23.384722222222223.
    records = [[float(v) for v in line.split()] for line in (tmp_path / "forcing.dat").read_text().splitlines()]
    assert records[0] == pytest.approx([11, 30, 2005, 23 + 1385 / 3600, 1, 0, 0, 0, -9999], rel=1e-6)
    assert records[1] == [0, 4, 1]
    want = [
        [-3, 0, 2, 0.8, -0.5, 0, 0, 0, 900],
        [-2, 0.0018, 3, 0.95, 2.5, 0, 0, 0, 936],
        [0.5, 0.0018, 1.5, 1, 2.5, 360, 0, 0, 1080],
        [-1, 0.00036, 0.5, 0.9, 2.5, 180, 0, 0, 1008],
    ]
    assert len(records) == 2 + len(want)
    for got, w in zip(records[2:], want):
        assert got == pytest.approx(w, rel=1e-5, abs=1e-6)


@pytest.mark.parametrize("line, message", [
    ("2005 12 1 0 0.0 250.0 0 0 270.15 80.0 2.0", "met.txt line 2: 11 columns, expected 12"),
    ("2005 12 1 0 0.0 250.0 0 0 270.15 humid 2.0 87000", 'met.txt line 2: relative humidity: expected a number, '
                                                          'found "humid"'),
    ("2005 13 1 0 0.0 250.0 0 0 270.15 80.0 2.0 87000", 'met.txt line 2: "2005 13 1 0" is not a date and hour'),
    ("2005 12 1 1 0.0 250.0 -1e-4 0 270.15 80.0 2.0 87000", "met.txt line 2: a negative precipitation rate "
                                                             "(snowfall -0.0001, rainfall 0 kg m-2 s-1)"),
])
def test_met2csv_names_the_line_of_a_fault(tmp_path, line, message):
    r = met2csv(tmp_path, MET.splitlines()[0] + "\n" + line + "\n")
    assert r.returncode == 1
    assert r.stderr == f"met2csv: {message}\n"
    assert not (tmp_path / "station.csv").exists()


# A byte-order mark before the first line is skipped; a byte that is no UTF-8
# (the Latin-1 degree sign) is an error naming its line and value.
def test_met2csv_skips_a_byte_order_mark_and_names_a_byte_that_is_no_utf8(tmp_path):
    (tmp_path / "met.txt").write_bytes(b"\xef\xbb\xbf" + MET.encode())
    r = subprocess.run([sys.executable, MET2CSV, "met.txt", "station.csv"], cwd=tmp_path, capture_output=True,
                       text=True)
    assert r.returncode == 0, r.stderr
    assert r.stdout.startswith("met2csv: 4 hours 2005-12-01 00:00 to 2005-12-01 03:00 UTC")
    (tmp_path / "station.csv").unlink()
    lines = MET.encode().splitlines(keepends=True)
    (tmp_path / "met.txt").write_bytes(lines[0] + lines[1].replace(b"  260.0", b" 260\xb0"))
    r = subprocess.run([sys.executable, MET2CSV, "met.txt", "station.csv"], cwd=tmp_path, capture_output=True,
                       text=True)
    assert r.returncode == 1
    assert r.stderr == 'met2csv: met.txt line 2: longwave: expected a number, found "260\ufffd"\n'
    assert not (tmp_path / "station.csv").exists()


# The example's forcing: the wind measured at 10 m, carried by csv2forcing to
# the 1.5 m of the temperature sensor over snow of roughness 0.005 m:
# ln(1.5/0.005) / ln(10/0.005) = ln 300 / ln 2000 = 5.703782 / 7.600902 =
# 0.750409; 2 -> 1.50082, 3 -> 2.25123, 1.5 -> 1.12561, 0.5 -> 0.375204 m/s.
# Everything else as without the heights.
def test_the_example_carries_the_wind_to_the_temperature_height(tmp_path):
    if not os.access(CSV2FORCING, os.X_OK):
        pytest.skip(f"csv2forcing not built ({CSV2FORCING}): build it, or set CSV2FORCING")
    assert met2csv(tmp_path).returncode == 0
    r = subprocess.run([CSV2FORCING, "--stamp", "end", "--longitude", "5.77", "--wind-height", "10",
                        "--temperature-height", "1.5", "--roughness", "0.005", "station.csv", "forcing.dat"],
                       cwd=tmp_path, capture_output=True, text=True)
    assert r.returncode == 0, r.stderr
    assert "wind: carried from 10 m to 1.5 m by the logarithmic profile" in r.stdout
    records = [[float(v) for v in line.split()] for line in (tmp_path / "forcing.dat").read_text().splitlines()]
    assert [rec[2] for rec in records[2:]] == pytest.approx([1.50082, 2.25123, 1.12561, 0.375204], rel=1e-5)
    assert [rec[0] for rec in records[2:]] == pytest.approx([-3, -2, 0.5, -1], abs=1e-5)
    # and the example's run script converts its forcing so
    run = open(os.path.join(HERE, "..", "..", "examples", "coldeporte", "run"), encoding="utf-8").read()
    assert "--wind-height 10 --temperature-height 1.5 --roughness 0.005" in run
