#!/usr/bin/env python3
"""NetCDF from the models against text, and snow2nc, on 30 years of hourly
forcing, this build against another (a build before the change):

    bench/netcdf/bench_netcdf.py --before OTHER/bin [--after build/bin] [--repeat 7] [folder]

The runs alternate (one of each kind per round, after one warming round), each
a child process whose CPU time (user, and user + system) comes from wait4; the
medians and their ratios are printed:
  snowpoint    the other build's text run; this build's --netcdf --no-text,
               without compression (its default) and with --deflate 1, and
               its text run
  snow2nc      the other build's and this build's conversion of the same
               30-year point output and basin detailed output, this build's
               with the default compression and with --deflate 0
Pinned to one core (taskset -c N) nothing else shares the runs. The folder
(default <temp>/snowsuite-netcdf-bench) keeps the forcings; the outputs are
removed at the end."""

import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile

SOURCE = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
DAYS = 10958  # 1 October 1990 to 30 September 2020


def cpu(argv, cwd):
    """Runs argv in cwd; its (user, user + system) CPU seconds."""
    proc = subprocess.Popen(argv, cwd=cwd, stdout=subprocess.DEVNULL)
    _, status, usage = os.wait4(proc.pid, 0)
    proc.returncode = os.waitstatus_to_exitcode(status)
    if proc.returncode != 0:
        sys.exit(f"bench: {' '.join(argv)} in {cwd} failed with status {proc.returncode}")
    return usage.ru_utime, usage.ru_utime + usage.ru_stime


def prepare(folder, after):
    point = os.path.join(folder, "point")
    basin = os.path.join(folder, "basin")
    for where, example, names in [
            (point, "point", ["master.txt", "param.dat", "site.dat", "coef.dat"]),
            (basin, "basin", ["master.txt", "param.dat", "site.dat", "coef.dat", "curve.dat"])]:
        os.makedirs(os.path.join(where, "out"), exist_ok=True)
        for name in names:
            shutil.copy(os.path.join(SOURCE, "examples", example, name), where)
    if not os.path.exists(os.path.join(point, "out", "forcing.dat")):
        subprocess.run([os.path.join(after, "make_point_forcing"), "out/forcing.dat", str(DAYS),
                        "1990", "10", "1"], cwd=point, check=True, stdout=subprocess.DEVNULL)
    if not os.path.exists(os.path.join(basin, "out", "forcing.dat")):
        subprocess.run([os.path.join(after, "make_basin_forcing"), "out/forcing.dat", str(DAYS)],
                       cwd=basin, check=True, stdout=subprocess.DEVNULL)
    # The text outputs that snow2nc converts, written once.
    subprocess.run([os.path.join(after, "snowpoint"), "master.txt"], cwd=point, check=True,
                   stdout=subprocess.DEVNULL)
    subprocess.run([os.path.join(after, "snowbasin"), "master.txt"], cwd=basin, check=True,
                   stdout=subprocess.DEVNULL)
    return point, basin


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--before", required=True, help="bin folder of the build to compare with")
    parser.add_argument("--after", default=os.path.join(SOURCE, "build", "bin"))
    parser.add_argument("--repeat", type=int, default=7)
    parser.add_argument("folder", nargs="?",
                        default=os.path.join(tempfile.gettempdir(), "snowsuite-netcdf-bench"))
    a = parser.parse_args()
    before, after = os.path.abspath(a.before), os.path.abspath(a.after)
    point, basin = prepare(a.folder, after)
    steps = sum(1 for _ in open(os.path.join(point, "out", "forcing.dat"))) - 2
    point_out = os.path.join(point, "out", "point.out")
    detail_out = os.path.join(basin, "out", "basin_detail.out")
    mb = {point_out: os.path.getsize(point_out) / 1e6, detail_out: os.path.getsize(detail_out) / 1e6}

    runs = {
        "snowpoint text (before)": ([before + "/snowpoint", "master.txt"], point),
        "snowpoint --netcdf --no-text": (
            [after + "/snowpoint", "--netcdf", "out/run.nc", "--no-text", "master.txt"], point),
        "snowpoint --netcdf --no-text --deflate 1": (
            [after + "/snowpoint", "--netcdf", "out/run.nc", "--no-text", "--deflate", "1",
             "master.txt"], point),
        "snowpoint text": ([after + "/snowpoint", "master.txt"], point),
        "snow2nc point (before)": ([before + "/snow2nc", "point", point_out, "out/b.nc"], point),
        "snow2nc point": ([after + "/snow2nc", "point", point_out, "out/a.nc"], point),
        "snow2nc point --deflate 0": (
            [after + "/snow2nc", "--deflate", "0", "point", point_out, "out/a.nc"], point),
        "snow2nc basinfull (before)": (
            [before + "/snow2nc", "basinfull", detail_out, "out/b.nc"], basin),
        "snow2nc basinfull": ([after + "/snow2nc", "basinfull", detail_out, "out/a.nc"], basin),
        "snow2nc basinfull --deflate 0": (
            [after + "/snow2nc", "--deflate", "0", "basinfull", detail_out, "out/a.nc"], basin),
    }
    times = {name: [] for name in runs}
    for r in range(a.repeat + 1):
        for name, (argv, cwd) in runs.items():
            t = cpu(argv, cwd)
            if r > 0:  # the first round warms the caches
                times[name].append(t)

    def median(name, k):
        return statistics.median(t[k] for t in times[name])

    print(f"{a.repeat} alternating runs of each, medians of CPU time (user; user + system)")
    for name in runs:
        user, total = median(name, 0), median(name, 1)
        extra = ""
        if name.startswith("snowpoint"):
            extra = f"  {steps / total:,.0f} steps/s"
        else:
            source = point_out if " point" in name else detail_out
            extra = f"  {mb[source] / total:.0f} MB/s of text"
        print(f"  {name:42s} {user:6.3f} s; {total:6.3f} s{extra}")
    print("ratios to the build before (user; user + system):")
    for new, old in [("snowpoint --netcdf --no-text", "snowpoint text (before)"),
                     ("snowpoint --netcdf --no-text --deflate 1", "snowpoint text (before)"),
                     ("snowpoint text", "snowpoint text (before)"),
                     ("snow2nc point", "snow2nc point (before)"),
                     ("snow2nc point --deflate 0", "snow2nc point (before)"),
                     ("snow2nc basinfull", "snow2nc basinfull (before)"),
                     ("snow2nc basinfull --deflate 0", "snow2nc basinfull (before)")]:
        print(f"  {new:42s} {median(new, 0) / median(old, 0):.2f}x; "
              f"{median(new, 1) / median(old, 1):.2f}x  of {old}")
    for where in (point, basin):
        for name in ("run.nc", "a.nc", "b.nc", "point.out", "basin.out", "basin_detail.out"):
            path = os.path.join(where, "out", name)
            if os.path.exists(path):
                os.remove(path)


if __name__ == "__main__":
    main()
