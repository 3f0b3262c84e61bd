#!/usr/bin/env python3
"""How fast and how lean snowsuite.io reads a long run, against pandas.read_csv
of the same table, measured in the same run.

    PYTHONPATH=build/python:python /usr/bin/python3 bench/python/read_bench.py [YEARS] [REPEATS]

Makes a run of YEARS (default 30) of hourly steps with the built snowpoint
(build/bin, or $SNOWPOINT) on the example's inputs, its --csv table and its
plain table, then times, each in a fresh process so that its peak memory is
its own, interleaved REPEATS times (default 5): io.read_output of the model
output, io.read_table of the CSV table and of the plain table, and
pandas.read_csv of the CSV table. Prints the median user+system CPU time of
each, its ratio to pandas.read_csv, and its peak memory above the process
before the call against the bytes of the values it returns.
"""

import os
import shutil
import statistics
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.abspath(os.path.join(HERE, "..", ".."))
BIN = os.path.join(ROOT, os.environ.get("BUILD_DIR", "build"), "bin")

CHILD = r"""
import os, resource, sys, time
import numpy, pandas
from snowsuite import io
how, path = sys.argv[1], sys.argv[2]
def rss():
    with open("/proc/self/statm") as f:
        return int(f.read().split()[1]) * os.sysconf("SC_PAGE_SIZE")
before = rss()
t = os.times()
if how == "read_output":
    frame = io.read_output(path)
elif how == "read_table":
    frame = io.read_table(path)
else:
    frame = pandas.read_csv(path)
u = os.times()
peak = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss * 1024
values = frame.select_dtypes("number").to_numpy().nbytes if how == "pandas" else frame.to_numpy().nbytes
print(u.user - t.user + u.system - t.system, max(0, peak - before), values, len(frame))
"""


def program(name):
    path = os.environ.get(name.upper(), os.path.join(BIN, name))
    if not os.access(path, os.X_OK):
        sys.exit(f"read_bench: {name} is not built ({path})")
    return path


def make_run(folder, years):
    for name in ("master.txt", "param.dat", "site.dat", "coef.dat"):
        shutil.copy(os.path.join(ROOT, "examples", "point", name), folder)
    os.makedirs(os.path.join(folder, "out"))
    days = int(round(years * 365.25))
    subprocess.run([program("make_point_forcing"), "out/forcing.dat", str(days), "1990", "10", "1"],
                   cwd=folder, check=True, stdout=subprocess.DEVNULL)
    subprocess.run([program("snowpoint"), "master.txt"], cwd=folder, check=True, stdout=subprocess.DEVNULL)
    out = os.path.join(folder, "out", "point.out")
    subprocess.run([program("pointtable"), "--csv", out, os.path.join(folder, "point.csv")], check=True)
    subprocess.run([program("pointtable"), out, os.path.join(folder, "point.table")], check=True)
    return out


def measure(how, path):
    done = subprocess.run([sys.executable, "-c", CHILD, how, path], capture_output=True, text=True,
                          check=True)
    cpu, peak, values, rows = done.stdout.split()
    return float(cpu), int(peak), int(values), int(rows)


def main():
    years = float(sys.argv[1]) if len(sys.argv) > 1 else 30
    repeats = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    with tempfile.TemporaryDirectory() as folder:
        out = make_run(folder, years)
        cases = [("read_output", "read_output", out),
                 ("read_table (csv)", "read_table", os.path.join(folder, "point.csv")),
                 ("read_table (plain)", "read_table", os.path.join(folder, "point.table")),
                 ("pandas.read_csv (csv)", "pandas", os.path.join(folder, "point.csv"))]
        results = {name: [] for name, _, _ in cases}
        for _ in range(repeats):
            for name, how, path in cases:
                results[name].append(measure(how, path))
        reference = statistics.median(r[0] for r in results["pandas.read_csv (csv)"])
        rows = results["read_output"][0][3]
        print(f"{years:g} years, {rows} steps; model output {os.path.getsize(out) / 1e6:.1f} MB, "
              f"CSV table {os.path.getsize(os.path.join(folder, 'point.csv')) / 1e6:.1f} MB; "
              f"median of {repeats}")
        print(f"{'':24s} {'CPU s':>7s} {'/pandas':>8s} {'peak MB':>8s} {'values MB':>10s} {'peak/values':>11s}")
        for name, _, path in cases:
            cpu = statistics.median(r[0] for r in results[name])
            peak = statistics.median(r[1] for r in results[name])
            values = results[name][0][2]
            print(f"{name:24s} {cpu:7.3f} {cpu / reference:8.2f} {peak / 1e6:8.1f} {values / 1e6:10.1f} "
                  f"{peak / values:11.2f}")


if __name__ == "__main__":
    main()
