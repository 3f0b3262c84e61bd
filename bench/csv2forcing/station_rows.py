#!/usr/bin/env python3
"""csv2forcing's rows per second on a long hourly station file, read as it
comes: ISO timestamps (the floor), a strftime layout (--time-format), local
time on a zone's rules (--timezone), and gaps filled (--fill, one value in a
hundred missing). User CPU time, the median of interleaved runs.

    bench/csv2forcing/station_rows.py build/bin/csv2forcing [--years 10] [--runs 5]
"""
import argparse
import datetime as dt
import os
import resource
import statistics
import subprocess
import tempfile
import zoneinfo


def write_station(path, years, layout, gaps, zone=None):
    start = dt.datetime(2001, 1, 1, tzinfo=dt.timezone.utc)
    hours = int(years * 365.25 * 24)
    with open(path, "w") as f:
        f.write("timestamp,ta,p_mm,ws,rh_%,sw_in_W/m2\n")
        for i in range(hours):
            t = start + dt.timedelta(hours=i)
            if zone:  # a logger on local time: the hour repeated in autumn, none in spring
                t = t.astimezone(zone)
            ta = "" if gaps and i % 100 == 50 else f"{(i % 24) - 5.5:.1f}"
            f.write(f"{t.strftime(layout)},{ta},0.2,3.1,81,{max(0, 400 - 30 * abs(12 - i % 24))}\n")
    return hours


def user_seconds(cmd):
    before = resource.getrusage(resource.RUSAGE_CHILDREN).ru_utime
    subprocess.run(cmd, check=True, stdout=subprocess.DEVNULL)
    return resource.getrusage(resource.RUSAGE_CHILDREN).ru_utime - before


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("csv2forcing")
    ap.add_argument("--years", type=float, default=10)
    ap.add_argument("--runs", type=int, default=5)
    a = ap.parse_args()
    with tempfile.TemporaryDirectory() as tmp:
        iso = os.path.join(tmp, "iso.csv")
        local = os.path.join(tmp, "local.csv")
        gappy = os.path.join(tmp, "gaps.csv")
        paris = os.path.join(tmp, "paris.csv")
        rows = write_station(iso, a.years, "%Y-%m-%d %H:%M", False)
        write_station(local, a.years, "%d/%m/%Y %H:%M", False)
        write_station(gappy, a.years, "%Y-%m-%d %H:%M", True)
        write_station(paris, a.years, "%d/%m/%Y %H:%M", False, zoneinfo.ZoneInfo("Europe/Paris"))
        out = os.path.join(tmp, "out.dat")
        cases = {
            "ISO timestamps": [iso],
            "--time-format": ["--time-format", "%d/%m/%Y %H:%M", local],
            "--time-format --timezone Paris": ["--time-format", "%d/%m/%Y %H:%M",
                                               "--timezone", "Europe/Paris", paris],
            "--fill (1 % missing)": ["--fill", gappy],
        }
        times = {name: [] for name in cases}
        for _ in range(a.runs):
            for name, args in cases.items():
                times[name].append(user_seconds([a.csv2forcing, *args, out]))
        floor = statistics.median(times["ISO timestamps"])
        print(f"{rows} hourly rows ({a.years:g} years), user CPU, median of {a.runs} runs")
        for name in cases:
            t = statistics.median(times[name])
            print(f"  {name:32s} {rows / t / 1e6:6.2f} M rows/s  {t / floor:5.2f} x the ISO floor")


if __name__ == "__main__":
    main()
