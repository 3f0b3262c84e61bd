#!/usr/bin/env python3
"""The example season at longer steps, and one build against another.

Writes the example season's hourly forcing (make_point_forcing), averages it
to steps of 1, 3, 6 and 24 hours (every value of a record is the mean of the
hourly values it covers, so that the energy and the water of the season stay
the same), runs snowpoint on each and prints what a hydrologist compares:
peak water equivalent and its date, the melt-out of the seasonal pack (the
first step after the peak that leaves no snow) and the last snow of the
season (the step after which no snow lies), the lowest average snow and
surface temperatures, the season totals and the mass balance error, each
against the first row.

With --held the steps stay hourly and only the forcing is averaged over dt
hours and held: what averaging the forcing does without longer steps.

With --against OTHER_SNOWPOINT the same runs go through a second build (the
SNOW_REAL=double build, say) and the table gives the largest difference of
the water equivalent at any step and of the season totals between the two.

    bench/core/long_steps.py build/bin/snowpoint build/bin/make_point_forcing \
        [--against build-double/bin/snowpoint] [--held] [--steps 1,3,6,24] [--days 273]

Only the standard library is used.
"""

import argparse
import datetime
import os
import subprocess
import sys
import tempfile

NVALUES = 36  # numbers per step in the point output
YEAR, MONTH, DAY, HOUR = 0, 1, 2, 3
SWE, TAVE, TS, CUMP, CUME, CUMMELT, MASSERROR = 14, 26, 27, 28, 29, 30, 35
EXAMPLE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "examples", "point")


def read_forcing(path):
    with open(path) as f:
        header1 = f.readline()
        header2 = f.readline()
        records = [line.split()[:9] for line in f if line.strip()]
    return header1, header2, [[float(v) for v in r] for r in records]


def write_aggregated(path, header1, header2, records, dt, held=False):
    """Means of dt consecutive hourly records; the header's step becomes dt,
    or with held the mean stays for dt hourly records."""
    head = header1.split()
    head[4] = "1" if held else str(dt)
    with open(path, "w") as f:
        f.write(" ".join(head[:9]) + "\n")
        f.write(" ".join(header2.split()[:3]) + "\n")
        for k in range(0, len(records) - dt + 1, dt):
            block = records[k:k + dt]
            line = " ".join(repr(sum(r[i] for r in block) / dt) for i in range(9)) + "\n"
            f.write(line * (dt if held else 1))


def run(snowpoint, folder, forcing):
    with open(os.path.join(folder, "master.txt"), "w") as f:
        f.write(f"'{forcing}' '{folder}/point.out' '{EXAMPLE}/param.dat' "
                f"'{EXAMPLE}/site.dat' '{EXAMPLE}/coef.dat'\n0\n")
    done = subprocess.run([snowpoint, os.path.join(folder, "master.txt")], capture_output=True,
                          text=True)
    if done.returncode != 0:
        sys.exit(f"long_steps: {snowpoint} failed: {done.stderr.strip()}")
    with open(os.path.join(folder, "point.out")) as f:
        numbers = f.read().split()
    return [[float(v) for v in numbers[k:k + NVALUES]]
            for k in range(0, len(numbers) - NVALUES + 1, NVALUES)]


def stamp(step):
    when = datetime.datetime(int(step[YEAR]), int(step[MONTH]), int(step[DAY]))
    return when + datetime.timedelta(hours=step[HOUR])


def season(steps):
    ipeak = max(range(len(steps)), key=lambda k: steps[k][SWE])
    peak = steps[ipeak]
    meltout = next((stamp(s) for s in steps[ipeak:] if s[SWE] <= 0), None)
    lastsnow = None
    seen = False
    for s in steps:
        if s[SWE] > 0:
            seen, lastsnow = True, None
        elif seen and lastsnow is None:
            lastsnow = stamp(s)
    last = steps[-1]
    return {
        "peak": peak[SWE], "peakdate": stamp(peak), "meltout": meltout, "lastsnow": lastsnow,
        "tavemin": min(s[TAVE] for s in steps), "tsmin": min(s[TS] for s in steps),
        "cump": last[CUMP], "cume": last[CUME], "cummelt": last[CUMMELT],
        "error": max(abs(s[MASSERROR]) for s in steps),
    }


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("snowpoint")
    ap.add_argument("make_point_forcing")
    ap.add_argument("--against", help="a second snowpoint to compare with, step by step")
    ap.add_argument("--held", action="store_true",
                    help="hourly steps, the forcing averaged over each step length and held")
    ap.add_argument("--steps", default="1,3,6,24", help="step lengths in hours (default 1,3,6,24)")
    ap.add_argument("--days", type=int, default=273, help="length of the season (default 273)")
    args = ap.parse_args()
    steps = [int(s) for s in args.steps.split(",")]

    with tempfile.TemporaryDirectory() as tmp:
        hourly = os.path.join(tmp, "hourly.dat")
        subprocess.run([args.make_point_forcing, hourly, str(args.days)], check=True,
                       capture_output=True)
        header1, header2, records = read_forcing(hourly)
        print(f"{'dt':>3} {'peak SWE':>9} {'peak date':>16} {'melt-out':>16} {'days':>6} "
              f"{'last snow':>16} {'days':>6} {'peak':>7} {'min Tave':>9} {'min Ts':>8} "
              f"{'cumP':>7} {'cumE':>8} {'cumMelt':>7} {'|ERRMBAL|':>9}"
              + ("  max|dSWE|  max|dTotals| (m, vs other)" if args.against else ""))
        base = None

        def days(a, b):
            return (a - b).total_seconds() / 86400 if a and b else float("nan")

        for dt in steps:
            folder = os.path.join(tmp, f"dt{dt}")
            os.mkdir(folder)
            forcing = os.path.join(folder, "forcing.dat")
            write_aggregated(forcing, header1, header2, records, dt, args.held)
            out = run(args.snowpoint, folder, forcing)
            s = season(out)
            base = base or s
            line = (f"{dt:>3} {s['peak']:>9.4f} {s['peakdate']:%Y-%m-%d %H:%M} "
                    f"{s['meltout']:%Y-%m-%d %H:%M} {days(s['meltout'], base['meltout']):>+6.1f} "
                    f"{s['lastsnow']:%Y-%m-%d %H:%M} {days(s['lastsnow'], base['lastsnow']):>+6.1f} "
                    f"{100 * (s['peak'] / base['peak'] - 1):>+6.1f}% {s['tavemin']:>9.2f} "
                    f"{s['tsmin']:>8.2f} {s['cump']:>7.4f} {s['cume']:>8.5f} {s['cummelt']:>7.4f} "
                    f"{s['error']:>9.2e}")
            if args.against:
                other_folder = os.path.join(tmp, f"other{dt}")
                os.mkdir(other_folder)
                other = run(args.against, other_folder, forcing)
                dswe = max(abs(a[SWE] - b[SWE]) for a, b in zip(out, other))
                dtot = max(abs(out[-1][i] - other[-1][i]) for i in (CUMP, CUME, CUMMELT))
                line += f"  {dswe:>9.2e}  {dtot:>9.2e}"
            print(line)
    print("days and peak: against the first row")


if __name__ == "__main__":
    main()
