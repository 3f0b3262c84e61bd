"""The skill figures on a small hand-made run and observation file."""

import pandas as pd
import pytest

from snowsuite import skill

# A run of six days from 1 March 2006 in steps of 12 h, stamped with their
# ends: day d holds the steps ending at d 12:00 and d+1 00:00 (the middle of
# the second one, d 18:00, lies in day d). SWE in m per step, and the daily
# means in kg/m2:
#   1 March  0.010 0.020 -> 15
#   2 March  0.030 0.050 -> 40
#   3 March  0.060 0.040 -> 50   the peak
#   4 March  0.020 0.010 -> 15
#   5 March  0.006 0.002 -> 4    the first day after the peak below 5: melt-out
#   6 March  0     0     -> 0
STEPS = [0.010, 0.020, 0.030, 0.050, 0.060, 0.040, 0.020, 0.010, 0.006, 0.002, 0, 0]

# Observations: year month day, albedo, runoff, depth (m), SWE (kg/m2),
# two more columns, as in the Col de Porte file; -99 is missing. 7 March lies
# after the run.
OBS = """\
2006 3 1 0.8 0 0.05 10 -99 -99
2006 3 2 0.8 0 0.15 -99 -99 -99
2006 3 3 0.8 0 0.22 60 -99 -99
2006 3 4 0.8 0 0.08 20 -99 -99
2006 3 5 0.8 0 -99 10 -99 -99
2006 3 6 0.8 0 0 0 -99 -99
2006 3 7 0.8 0 0 0 -99 -99
"""


def step_ends():
    return [pd.Timestamp("2006-03-01 12:00") + pd.Timedelta(hours=12 * i) for i in range(len(STEPS))]


@pytest.fixture
def files(tmp_path):
    """The run as a pointtable table (only the columns read) and as the
    model's own output (36 numbers per step), and the observations."""
    table = ["Year Month Day Hour Ta(C) SWE(m)"]
    out = []
    for t, swe in zip(step_ends(), STEPS):
        # The model writes midnight as hour 0 of the next day.
        table.append(f"{t.year} {t.month} {t.day} {t.hour} -1 {swe}")
        values = [t.year, t.month, t.day, t.hour] + [0] * 32
        values[14] = swe  # "SWE(m)", the 15th number of a step
        out.append(" ".join(str(v) for v in values[:13]) + "\n" + " ".join(str(v) for v in values[13:35]) +
                   "\n0")
    (tmp_path / "run.table").write_text("\n".join(table) + "\n")
    (tmp_path / "run.out").write_text("\n".join(out) + "\n")
    (tmp_path / "obs.txt").write_text(OBS)
    return tmp_path


def test_daily_means_of_the_steps_whose_middle_is_in_the_day(files):
    daily = skill.daily(skill.read_run(files / "run.table"))
    assert list(daily.index) == list(pd.date_range("2006-03-01", periods=6))
    assert daily.to_numpy() == pytest.approx([15, 40, 50, 15, 4, 0])


def test_the_model_output_reads_as_the_table(files):
    a = skill.read_run(files / "run.table")
    b = skill.read_run(files / "run.out")
    assert list(a.index) == list(b.index) == step_ends()
    assert a.to_numpy() == pytest.approx(b.to_numpy())


# Over the days both have (the run has no 7 March, the observations no
# 2 March): errors 15-10 = 5, 50-60 = -10, 15-20 = -5, 4-10 = -6, 0-0 = 0;
# bias -16/5 = -3.2, RMSE sqrt((25+100+25+36+0)/5) = sqrt(37.2).
# Melt-out: simulated 5 March (4 < 5), observed 6 March (10 on the 5th).
def test_figures_of_the_daily_mean(files):
    r = skill.run_skill(files / "run.table", files / "obs.txt")
    assert r["days"] == 5
    assert r["bias"] == pytest.approx(-3.2)
    assert r["rmse"] == pytest.approx(37.2**0.5)
    assert (r["peak"], r["peak_day"]) == (pytest.approx(50), pd.Timestamp("2006-03-03"))
    assert (r["obs_peak"], r["obs_peak_day"]) == (60, pd.Timestamp("2006-03-03"))
    assert r["meltout"] == pd.Timestamp("2006-03-05")
    assert r["obs_meltout"] == pd.Timestamp("2006-03-06")
    assert r["meltout_error"] == -1


# The state at 12:00 is the value of the step ending at 12:00: 10, 30, 60, 20,
# 6, 0 kg/m2 on 1 to 6 March; 7 March 12:00 lies a whole step after the
# run's last one and has no value. Errors 0, 0, 0, -4, 0: bias -0.8, RMSE
# sqrt(16/5); melt-out 6 March as observed.
def test_figures_of_the_state_at_an_hour(files):
    r = skill.run_skill(files / "run.table", files / "obs.txt", how=12)
    assert r["days"] == 5
    assert r["bias"] == pytest.approx(-0.8)
    assert r["rmse"] == pytest.approx((16 / 5) ** 0.5)
    assert r["peak"] == pytest.approx(60)
    assert r["meltout_error"] == 0


# Depth at rho 250 kg/m3: the daily means / 250 = 0.06, 0.16, 0.2, 0.06, 0.016,
# 0 m against 0.05, 0.15, 0.22, 0.08, missing, 0: errors +0.01, +0.01,
# -0.02, -0.02, 0 (2 March counts: its depth was observed, its SWE was not);
# bias -0.02/5 = -0.004, RMSE sqrt(10e-4/5).
def test_depth_at_the_run_density(files):
    r = skill.run_skill(files / "run.table", files / "obs.txt", depth_column=6, rho=250)
    assert r["depth_days"] == 5
    assert r["depth_bias"] == pytest.approx(-0.004)
    assert r["depth_rmse"] == pytest.approx((10e-4 / 5) ** 0.5)


# Observations in reverse order: the same figures (the observed melt-out is
# still 6 March, not the last day of the file after the peak, 7 March).
def test_observations_in_any_order_give_the_same_figures(files):
    forward = skill.run_skill(files / "run.table", files / "obs.txt")
    (files / "obs.txt").write_text("".join(reversed(OBS.splitlines(keepends=True))))
    assert skill.run_skill(files / "run.table", files / "obs.txt") == forward


@pytest.mark.parametrize("values, want", [
    ([0, 10, 40, 20, 5, 4.99, 0], 5),  # exactly 5 kg/m2 is still snow
    ([0, 10, 40, 20, 30, 3, 0], 5),  # a second, lower peak does not move the first
    ([0, 4, 40, 4, 30, 3], 3),  # the dip before the peak does not count, the one after does
    ([0, 10, 40, 20, 10], None),  # snow to the end
    ([3, 2, 1], 1),  # a peak below the threshold: the next day
])
def test_meltout_is_the_first_day_after_the_peak_below_5(values, want):
    days = pd.date_range("2006-04-01", periods=len(values))
    got = skill.meltout(pd.Series(values, index=days, dtype=float))
    assert got == (None if want is None else days[want])


def test_the_command_prints_the_figures(files, capsys):
    assert skill.main([str(files / "run.out"), str(files / "obs.txt"), "--rho", "250"]) == 0
    assert capsys.readouterr().out.splitlines() == [
        "SWE RMSE:   6.1 kg/m2 over 5 days",
        "SWE bias:   -3.2 kg/m2 (simulated less observed)",
        "peak SWE:   50 kg/m2 on 2006-03-03 (observed 60 kg/m2 on 2006-03-03)",
        "melt-out:   2006-03-05 (observed 2006-03-06, -1 day)",
        "depth RMSE: 0.014 m, bias -0.004 m over 5 days",
    ]


@pytest.mark.parametrize("name, text, args, message", [
    ("run.out", "2006 3 1 12\n", [], "4 values are 0 whole records of 36 and 4 more"),
    ("run.out", "2006 3 1\n12 windy\n", [], "run.out line 2: expected a real number, found 'windy'"),
    ("run.table", "Year Month Day Hour\n2006 3 1 12\n", [], 'no column "SWE(m)" in the header'),
    ("run.table", "Year Month Day Hour Ta(C) SWE(m)\n2006 3 1 12 -1 0.01\n2006 3 2 0 -1\n", [],
     "the table is cut short"),
    ("run.table", "Year Month Day Hour Ta(C) SWE(m)\n2006 3 1 12 -1 0.01\n2006 3 2 0 -1 nan\n", [],
     "the water equivalent of the step ending 2006-03-02 00:00:00 is nan, no number"),
    ("run.table", "time,Year,Month,Day,Hour,SWE(m)\n2006-03-01T12:00:00Z,2006,3,1,12,0.01\n", [],
     "a --csv table"),
    ("obs.txt", "2006 3 1 0.8 0 0.05\n", [], "6 columns, the observations need 7"),
    ("obs.txt", "1999 3 1 0.8 0 0.05 10\n", [], "the run and the observations have no day in common"),
    # a comment and a blank line hold no observation, but count as lines
    ("obs.txt", "# y m d albedo runoff depth swe\n2006 3 1 0.8 0 0.05 10\n\n2006 13 2 0.8 0 0.15 20\n", [],
     'obs.txt line 4: "2006 13 2" is no date (year month day)'),
    ("obs.txt", "2006 3 1.5 0.8 0 0.05 10\n", [], 'obs.txt line 1: "2006 3 1.5" is no date'),
    ("obs.txt", OBS + "2006 3 3 0.8 0 0.22 60 -99 -99\n", [], "obs.txt line 8: 2006-03-03 again (first on line 3)"),
    ("obs.txt", OBS, ["--swe-column", "3"], "observation column 3: the values are in columns 4 and up"),
    ("obs.txt", OBS, ["--rho", "0"], "the snow density must be above 0, found 0"),
    # A value that is no number is no missing one either: only a negative value is.
    ("obs.txt", OBS.replace("2006 3 3 0.8 0 0.22 60", "2006 3 3 0.8 0 0.22 inf"), [],
     "obs.txt line 3: column 7 = inf is no finite number"),
    ("obs.txt", OBS.replace("2006 3 4 0.8 0 0.08 20", "2006 3 4 0.8 0 0.08 nan"), [],
     "obs.txt line 4: column 7 = nan is no finite number"),
    ("obs.txt", OBS.replace("2006 3 4 0.8 0 0.08", "2006 3 4 0.8 0 nan"), ["--rho", "250"],
     "obs.txt line 4: column 6 = nan is no finite number"),
    # A word, or a row cut short, is named at its line of the file (comments count).
    ("obs.txt", "# y m d albedo runoff depth swe\n" + OBS.replace("2006 3 4 0.8 0 0.08 20", "2006 3 4 0.8 0 0.08 x"),
     [], 'obs.txt line 5: "x" is no number'),
    ("obs.txt", OBS.replace("2006 3 4 0.8 0 0.08 20", "2006 3 4 0.8"), [],
     "obs.txt line 4: 6 columns, the first row has 9"),
    # A run written backwards, or with a step twice: its days would meet other observations.
    ("run.table", "Year Month Day Hour Ta(C) SWE(m)\n2006 3 2 0 -1 0.02\n\n2006 3 1 12 -1 0.01\n", [],
     "run.table line 4: the step ending 2006-03-01 12:00:00 comes before the step before it, ending "
     "2006-03-02 00:00:00: the steps of a run go forward in time"),
    ("run.table", "Year Month Day Hour Ta(C) SWE(m)\n2006 3 1 12 -1 0.01\n2006 3 1 12 -1 0.02\n", [],
     "run.table line 3: the step ending 2006-03-01 12:00:00 repeats the time of the step before it"),
    # CSV observations name their columns.
    ("obs.txt", "date,swe_mm\n2006-03-01,10\n2006-03-02,inf\n", [],
     'obs.txt line 3: swe_mm "inf" is no finite number'),
    ("obs.txt", "date,swe_mm\n2006-03-01,10\n2006-02-30,20\n", [],
     'obs.txt line 3: "2006-02-30" is no date (YYYY-MM-DD)'),
    ("obs.txt", "day,swe_mm\n2006-03-01,10\n", [], 'no column "date" in the header (day, swe_mm)'),
    ("obs.txt", "date,hs\n2006-03-01,0.1\n", [], 'no column of the water equivalent'),
    ("obs.txt", "date,swe_mm\n2006-03-01,10\n# a note\n2006-03-01,12\n", [],
     "obs.txt line 4: 2006-03-01 again (first on line 2)"),
    ("obs.txt", "date,swe_mm\n2006-03-01,10\n", ["--swe-column", "snow"], 'no column "snow" in the header'),
])
def test_faults_are_named(files, capsys, name, text, args, message):
    (files / name).write_text(text)
    run = files / ("run.out" if name == "run.out" else "run.table")
    assert skill.main([str(run), str(files / "obs.txt")] + args) == 1
    err = capsys.readouterr().err
    assert err.startswith("skill: ") and message in err, err


def test_a_run_file_in_reversed_time_is_named_at_its_step(files, capsys):
    # The model output's steps of 36 numbers over three lines each: the second
    # step, stamped before the first, starts on line 4.
    text = (files / "run.out").read_text().splitlines(keepends=True)
    (files / "run.out").write_text("".join(text[3:6] + text[0:3] + text[6:]))
    assert skill.main([str(files / "run.out"), str(files / "obs.txt")]) == 1
    assert "run.out line 4: the step ending 2006-03-01 12:00:00 comes before" in capsys.readouterr().err


# The observations of OBS as CSV, in another column order, with an empty
# field for a missing value: the same figures as the text file.
CSV_OBS = """\
date,depth_m,swe_mm
2006-03-01,0.05,10
2006-03-02,0.15,
2006-03-03,0.22,60
2006-03-04,0.08,20
2006-03-05,-99,10
2006-03-06,0,0
2006-03-07,0,0
"""


def test_csv_observations_give_the_figures_of_the_text_file(files, capsys):
    (files / "obs.csv").write_text(CSV_OBS)
    text = skill.run_skill(files / "run.table", files / "obs.txt", depth_column=6, rho=250)
    csv = skill.run_skill(files / "run.table", files / "obs.csv", depth_column=True, rho=250)
    assert csv == text
    # By name or by number (the date is column 1), from the command line too.
    assert skill.run_skill(files / "run.table", files / "obs.csv", swe_column="SWE_mm") == \
        skill.run_skill(files / "run.table", files / "obs.csv", swe_column=3) == \
        skill.run_skill(files / "run.table", files / "obs.txt")
    assert skill.main([str(files / "run.out"), str(files / "obs.csv"), "--rho", "250"]) == 0
    assert capsys.readouterr().out.splitlines()[0] == "SWE RMSE:   6.1 kg/m2 over 5 days"


def test_the_help_names_both_formats(capsys):
    with pytest.raises(SystemExit):
        skill.main(["--help"])
    out = capsys.readouterr().out
    assert "CSV" in out and "date,swe_mm" in out and "year month day" in out
