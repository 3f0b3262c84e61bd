#!/usr/bin/env python3
"""Runs per second of the Col de Porte calibration's model runs.

    bench/calibration/bench_calibration.py [--runs N] [--workers K] [--snowpoint PATH]

After examples/coldeporte/run (it makes the forcing). Runs N parameter sets
the way the calibration makes them (in this process when the model library's
extension is built in build/python, else as snowpoint processes)
(spread over the example's calibrated ranges) one after the other, then the same sets on a local Dask cluster of K workers (default 2),
and prints for each the runs per second, the runs per second and core, the
share of a run spent in the model (its CPU time) and the ratio to the aim of
100 runs per second and core. Pin it (taskset -c 0,1) on a shared machine.
"""

import argparse
import os
import resource
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path[:0] = [os.path.join(ROOT, "python"), os.path.join(ROOT, "build", "python")]

from snowsuite import calibrate, engine  # noqa: E402

AIM = 100.0  # runs per second and core


def children_cpu():
    r = resource.getrusage(resource.RUSAGE_CHILDREN)
    return r.ru_utime + r.ru_stime


def sets(problem, n):
    lo = [b[0] for b in problem.bounds]
    hi = [b[1] for b in problem.bounds]
    return [[a + (b - a) * ((k * 0.618034 + j * 0.414214) % 1) for j, (a, b) in enumerate(zip(lo, hi))]
            for k in range(n)]


def main():
    p = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    p.add_argument("--runs", type=int, default=200)
    p.add_argument("--workers", type=int, default=2)
    p.add_argument("--snowpoint", default=os.path.join(ROOT, "build", "bin", "snowpoint"))
    a = p.parse_args()
    config = calibrate.load_config(os.path.join(ROOT, "examples", "coldeporte", "calibrate.toml"))
    config["cases"] = config["cases"][:1]
    with engine.Engine(serial=True) as eng:
        cases = [calibrate.Case(c, os.path.abspath(a.snowpoint)) for c in config["cases"]]
        problem = calibrate.Problem(cases, config["parameters"], config["priors"], 0)
        problem.scratch = eng.scratch
        for case in cases:
            case.lay_out(calibrate.backend.run_point(case.run, {}, eng.scratch, dates=True))
        xs = sets(problem, a.runs)
        cpu0, t0 = children_cpu(), time.monotonic()
        eng.map(calibrate.evaluate, xs, problem)
        wall, model = time.monotonic() - t0, children_cpu() - cpu0
    rate = a.runs / wall
    how = ("in this process (the model library's extension)" if calibrate.backend.in_process_model()
           else f"as snowpoint processes ({model / a.runs * 1000:.1f} ms of their CPU a run, {model / wall:.0%} "
                "of the time)")
    print(f"runs:        {how}")
    print(f"serial:      {a.runs} runs in {wall:.2f} s: {rate:.1f} runs/s on 1 core; "
          f"{rate / AIM:.2f}x the aim of {AIM:g} runs/s a core")
    with engine.Engine(workers=a.workers) as eng:
        problem.scratch = eng.scratch
        eng.map(calibrate.evaluate, xs[:a.workers * 4], problem)  # the workers start and load
        t0 = time.monotonic()
        eng.map(calibrate.evaluate, xs, problem)
        wall = time.monotonic() - t0
    rate = a.runs / wall
    print(f"local Dask:  {a.runs} runs in {wall:.2f} s on {a.workers} workers: {rate:.1f} runs/s, "
          f"{rate / a.workers:.1f} a core; {rate / a.workers / AIM:.2f}x the aim")


if __name__ == "__main__":
    main()
