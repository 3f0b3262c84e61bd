"""Calibration of point-model parameters to daily snow observations.

    python3 -m snowsuite.calibrate CONFIG [--workers N] [--budget RUNS]
                                   [--output DIR] [--snowpoint PATH]

CONFIG is a small TOML file (paths relative to its folder):

    master = "master.txt"            # the run: forcing, parameter, site, coefficient files, irad
    observations = "data/obs.txt"    # daily observations, as python3 -m snowsuite.skill reads them
    swe_column = 7                   # their water equivalent column, kg/m2
    daily = "mean"                   # the daily simulated value: "mean" or an hour of the day
    output = "out/calibrated"        # where the calibrated files and their run go

    [objective]
    meltout_penalty = 5.0            # kg/m2 added to the SWE RMSE per day of melt-out error

    [optimizer]
    method = "differential_evolution"   # or "minimize" (bounded Nelder-Mead, one run at a time)
    budget = 2000                    # model runs at most
    popsize = 10                     # differential evolution: members per calibrated parameter
    seed = 1
    workers = 0                      # model runs at a time; 0: one per core this process may use

    [parameters]                     # name = [lower, upper]: any of the 22 parameters or
    avo = [0.85, 0.98]               # the site variables fc, df, apr, qg, aep
    df = [0.8, 1.2]

The objective is the daily SWE RMSE (kg/m2) over the days with observations,
plus the penalty times the number of days by which the melt-out day is
missed (a run that never melts out misses by the days to the end of the run
and one more). Differential evolution starts from a population that holds the
files' own values, so the calibrated set is never worse than them.

Every model run is a separate snowpoint process; each worker process runs its
own in a folder of its own (under one temporary folder, removed at the end),
holding the master, parameter and site files it writes and the output the
model writes; the forcing and coefficient files are read where they are.

At the end it prints the best parameters against the files' values and their
bounds, writes the calibrated parameter and site files to the output folder
with a note of what was calibrated, runs the model with them there and prints
that run's skill. A run that fails counts as the worst objective and is
reported at the end with its parameters and message.
"""

import argparse
import math
import os
import signal
import subprocess
import sys
import tempfile
import time
import tomllib

import numpy as np

from . import paramfile, programs, skill

DEFAULTS = {
    "swe_column": 7,
    "daily": "mean",
    "output": "out/calibrated",
    "objective": {"meltout_penalty": 0.0},
    "optimizer": {"method": "differential_evolution", "budget": 1000, "popsize": 10, "seed": 1, "workers": 0},
}
METHODS = ("differential_evolution", "minimize")
OUTPUT = "point.out"
AT_BOUND = 0.01  # a value within this share of its range from a bound is at the bound


class CalibrationError(Exception):
    pass


# --- The configuration ---------------------------------------------------


def load_config(path):
    """The configuration with every path absolute and every value checked."""
    try:
        with open(path, "rb") as f:
            raw = tomllib.load(f)
    except tomllib.TOMLDecodeError as e:
        raise CalibrationError(f"{path}: {e}") from None
    here = os.path.dirname(os.path.abspath(path))
    c = {k: (dict(v) if isinstance(v, dict) else v) for k, v in DEFAULTS.items()}
    for k, v in raw.items():
        if k in ("objective", "optimizer"):
            if not isinstance(v, dict):
                raise CalibrationError(f"{path}: [{k}] must be a table")
            unknown = set(v) - set(DEFAULTS[k])
            if unknown:
                raise CalibrationError(f"{path}: unknown setting {k}.{sorted(unknown)[0]}")
            c[k].update(v)
        elif k in ("master", "observations", "swe_column", "daily", "output", "parameters"):
            c[k] = v
        else:
            raise CalibrationError(f"{path}: unknown setting {k}")
    for k in ("master", "observations"):
        if k not in c:
            raise CalibrationError(f"{path}: no {k} = \"FILE\"")
        c[k] = os.path.join(here, c[k])
    c["output"] = os.path.join(here, c["output"])
    c["parameters"] = check_parameters(path, c.get("parameters"))
    opt = c["optimizer"]
    if opt["method"] not in METHODS:
        raise CalibrationError(f"{path}: optimizer.method is differential_evolution or minimize, found "
                               f"\"{opt['method']}\"")
    for k in ("budget", "popsize", "workers", "seed"):
        if not isinstance(opt[k], int) or opt[k] < (0 if k in ("workers", "seed") else 1):
            raise CalibrationError(f"{path}: optimizer.{k} must be a whole number"
                                   f"{' of 0 or more' if k in ('workers', 'seed') else ' of 1 or more'}")
    if not isinstance(c["swe_column"], int) or c["swe_column"] < 4:
        raise CalibrationError(f"{path}: swe_column must be a column number of 4 or more (after year, month "
                               "and day)")
    if not isinstance(c["objective"]["meltout_penalty"], (int, float)) or c["objective"]["meltout_penalty"] < 0:
        raise CalibrationError(f"{path}: objective.meltout_penalty must be a number of 0 or more")
    if c["daily"] != "mean" and not (isinstance(c["daily"], (int, float)) and 0 <= c["daily"] <= 24):
        raise CalibrationError(f"{path}: daily is \"mean\" or an hour from 0 to 24")
    return c


def check_parameters(path, table):
    """The calibrated names with their bounds, in the order given."""
    if not table:
        raise CalibrationError(f"{path}: [parameters] names no parameter to calibrate")
    known = paramfile.PARAM_NAMES + paramfile.SITE_NAMES
    bounds = {}
    for name, b in table.items():
        if name not in known:
            raise CalibrationError(f"{path}: parameters.{name}: not a parameter or site variable "
                                   f"(known: {', '.join(known)})")
        if (not isinstance(b, list) or len(b) != 2 or not all(isinstance(v, (int, float)) for v in b)
                or not b[0] < b[1]):
            raise CalibrationError(f"{path}: parameters.{name} takes [lower, upper] with lower below upper")
        bounds[name] = (float(b[0]), float(b[1]))
    return bounds


# --- One model run ---------------------------------------------------------


class Problem:
    """What every evaluation needs: the base files, the observations, and
    where the model and the run's inputs are. Picklable, for the workers."""

    def __init__(self, config, snowpoint):
        self.snowpoint = snowpoint
        folder = os.path.dirname(config["master"])
        names, self.irad = paramfile.read_master(config["master"])
        forcing, _, param, site, coef = (os.path.join(folder, n) for n in names)
        for what, f in (("forcing", forcing), ("coefficient", coef)):
            if not os.path.isfile(f):
                raise CalibrationError(f"{config['master']}: the {what} file {f} does not exist"
                                       + (" (the example's run script makes it)" if what == "forcing" else ""))
        self.forcing, self.coef = forcing, coef
        self.param = paramfile.read_param(param)
        self.site = paramfile.read_site(site)
        self.param_file, self.site_file = param, site
        self.names = list(config["parameters"])
        self.bounds = [config["parameters"][n] for n in self.names]
        self.obs = skill.read_obs(config["observations"], config["swe_column"])
        self.daily = config["daily"]
        self.penalty = float(config["objective"]["meltout_penalty"])

    def base(self):
        """The files' own values of the calibrated names."""
        return np.array([self.value(n) for n in self.names])

    def value(self, name):
        return self.param[name] if name in self.param else self.site[name]

    def files_with(self, x):
        """The parameter and site dicts with x put in."""
        param, site = dict(self.param), dict(self.site)
        for name, v in zip(self.names, x):
            (param if name in param else site)[name] = float(v)
        return param, site

    def run(self, x, folder):
        """Runs the model with x in `folder`; the skill of the run."""
        param, site = self.files_with(x)
        paramfile.write_param(os.path.join(folder, "param.dat"), param)
        paramfile.write_site(os.path.join(folder, "site.dat"), site)
        paramfile.write_master(os.path.join(folder, "master.txt"),
                               [self.forcing, OUTPUT, "param.dat", "site.dat", self.coef], self.irad)
        done = subprocess.run([self.snowpoint, "master.txt"], cwd=folder, stdin=subprocess.DEVNULL,
                              stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        if done.returncode != 0:
            raise CalibrationError(f"snowpoint ended with status {done.returncode}: {done.stderr.strip()}")
        steps = skill.read_run(os.path.join(folder, OUTPUT))
        return skill.skill(skill.daily(steps, self.daily), self.obs), steps.index[-1]

    def objective(self, r, end):
        """SWE RMSE plus the melt-out penalty."""
        if self.penalty == 0:
            return r["rmse"]
        if r["obs_meltout"] is None:
            miss = 0
        elif r["meltout"] is None:
            miss = (end.normalize() - r["obs_meltout"]).days + 1
        else:
            miss = abs(r["meltout_error"])
        return r["rmse"] + self.penalty * miss


# Each worker process keeps its problem and its own folder.
_worker = {}


def _start_worker(problem, root):
    _worker["problem"] = problem
    _worker["folder"] = tempfile.mkdtemp(prefix=f"worker-{os.getpid()}-", dir=root)


def _evaluate(x):
    """(objective, None) of one run, or (inf, the failure) when it failed."""
    try:
        r, end = _worker["problem"].run(x, _worker["folder"])
        return _worker["problem"].objective(r, end), None
    except (CalibrationError, skill.SkillError, OSError, ValueError) as e:
        return math.inf, str(e)


# --- The optimisation -------------------------------------------------------


class Evaluations:
    """Runs batches of parameter sets on the workers and keeps the count,
    the best set and the failures."""

    def __init__(self, pool, base):
        self.pool = pool
        self.base = base  # the files' own values, which both methods try first
        self.base_value = None
        self.count = 0
        self.best = (math.inf, None)
        self.failures = []

    def map(self, func, xs):
        xs = [np.asarray(x, dtype=float) for x in xs]
        results = self.pool.map(func, xs)
        for x, (value, failure) in zip(xs, results):
            self.count += 1
            if failure is not None:
                self.failures.append((x, failure))
            if value < self.best[0]:
                self.best = (value, x)
            # differential evolution hands x0 back through its unit scaling
            if self.base_value is None and np.allclose(x, self.base, rtol=1e-9, atol=0):
                self.base_value = value
        return [value for value, _ in results]

    def one(self, x):
        return self.map(_evaluate, [x])[0]


def optimise(problem, optimizer, pool):
    """The best parameter set found within the budget, and the evaluations."""
    from scipy import optimize

    lower = np.array([b[0] for b in problem.bounds])
    upper = np.array([b[1] for b in problem.bounds])
    x0 = np.clip(problem.base(), lower, upper)
    ev = Evaluations(pool, x0)
    if optimizer["method"] == "differential_evolution":
        # SciPy's population has popsize members per parameter, and 5 at least;
        # one generation is the initial population, maxiter counts the rest.
        per_generation = max(optimizer["popsize"] * len(problem.names), 5)
        if optimizer["budget"] < per_generation:
            raise CalibrationError(f"a budget of {optimizer['budget']} runs is less than one population of "
                                   f"{per_generation} (popsize times the parameters, and 5 at least)")
        maxiter = optimizer["budget"] // per_generation - 1
        optimize.differential_evolution(_evaluate_value, problem.bounds, maxiter=maxiter,
                                        popsize=optimizer["popsize"], seed=optimizer["seed"], x0=x0,
                                        workers=lambda f, xs: ev.map(_evaluate, xs), updating="deferred",
                                        polish=False, init="latinhypercube")
    else:
        optimize.minimize(ev.one, x0, method="Nelder-Mead", bounds=list(zip(lower, upper)),
                          options={"maxfev": optimizer["budget"], "xatol": 1e-4, "fatol": 1e-3})
    return ev


def _evaluate_value(x):
    # differential_evolution checks that the function pickles; the workers
    # map _evaluate itself.
    return _evaluate(x)[0]


# --- Reporting ----------------------------------------------------------------


def parameter_table(problem, x):
    lines = [f"{'parameter':<10} {'files':>10} {'calibrated':>11}   bounds"]
    for name, (lo, hi), v0, v in zip(problem.names, problem.bounds, problem.base(), x):
        flag = ""
        if v - lo <= AT_BOUND * (hi - lo):
            flag = "  at its lower bound"
        elif hi - v <= AT_BOUND * (hi - lo):
            flag = "  at its upper bound"
        lines.append(f"{name:<10} {v0:>10.5g} {v:>11.5g}   [{lo:g}, {hi:g}]{flag}")
    return "\n".join(lines)


def note(problem, config, ev, value):
    calibrated = ", ".join(f"{n} [{lo:g}, {hi:g}]" for n, (lo, hi) in zip(problem.names, problem.bounds))
    return (f"Calibrated by python3 -m snowsuite.calibrate {os.path.basename(config['path'])}: {calibrated}\n"
            f"against {config['observations']} ({config['optimizer']['method']}, {ev.count} runs);\n"
            f"objective {value:.4g} (daily SWE RMSE in kg/m2"
            f"{' + ' + format(problem.penalty, 'g') + ' per day of melt-out error' if problem.penalty else ''}).\n"
            f"The other values are those of {problem.param_file} and {problem.site_file}.")


def write_calibrated(problem, config, ev):
    """Writes the calibrated files to the output folder and runs them there;
    the skill of that run."""
    value, x = ev.best
    out = config["output"]
    os.makedirs(out, exist_ok=True)
    param, site = problem.files_with(x)
    text = note(problem, config, ev, value)
    paramfile.write_param(os.path.join(out, "param.dat"), param, text)
    paramfile.write_site(os.path.join(out, "site.dat"), site, text)
    paramfile.write_master(os.path.join(out, "master.txt"),
                           [problem.forcing, OUTPUT, "param.dat", "site.dat", problem.coef], problem.irad)
    done = subprocess.run([problem.snowpoint, "master.txt"], cwd=out, stdin=subprocess.DEVNULL,
                          capture_output=True, text=True)
    if done.returncode != 0:
        raise CalibrationError(f"{out}: snowpoint ended with status {done.returncode}: {done.stderr.strip()}")
    with open(os.path.join(out, "console.txt"), "w", encoding="utf-8") as f:
        f.write(done.stdout)
    steps = skill.read_run(os.path.join(out, OUTPUT))
    return skill.skill(skill.daily(steps, problem.daily), problem.obs)


def find_snowpoint(given):
    """snowpoint: as given, else where snowsuite.programs finds it (the
    installed copy's, the source tree's build, the PATH)."""
    if not given:
        try:
            return programs.find("snowpoint")
        except programs.ProgramNotFound as e:
            raise CalibrationError(f"{e}, or give --snowpoint PATH") from None
    if os.path.isfile(given) and os.access(given, os.X_OK):
        return os.path.abspath(given)
    raise CalibrationError(f"snowpoint not found ({given}): build it (cmake --build build) "
                           "or give --snowpoint PATH")


def usable_cores():
    try:
        return len(os.sched_getaffinity(0))
    except AttributeError:
        return os.cpu_count() or 1


def calibrate(config, snowpoint, workers):
    """Runs the calibration; prints as it goes; returns (evaluations, skill
    of the calibrated run)."""
    import multiprocessing

    problem = Problem(config, snowpoint)
    start = time.monotonic()
    with tempfile.TemporaryDirectory(prefix="snowcal-") as root:
        with multiprocessing.get_context("fork").Pool(workers, _start_worker, (problem, root)) as pool:
            ev = optimise(problem, config["optimizer"], pool)
            if ev.base_value is None:  # not met among the runs: run it for the comparison
                ev.map(_evaluate, [ev.base])
    seconds = time.monotonic() - start
    if ev.best[1] is None:
        raise CalibrationError(f"every one of the {ev.count} runs failed; the first: {ev.failures[0][1]}")
    print(f"calibration: {ev.count} runs on {workers} worker{'s' if workers != 1 else ''} in {seconds:.1f} s; "
          f"objective {ev.best[0]:.4g} (the files' values{'' if np.array_equal(ev.base, problem.base()) else ' within the bounds'}: "
          f"{ev.base_value:.4g})")
    print(parameter_table(problem, ev.best[1]))
    r = write_calibrated(problem, config, ev)
    print(f"written:    {os.path.join(config['output'], 'param.dat')}, {os.path.join(config['output'], 'site.dat')}")
    print("calibrated run:")
    print(skill.report(r))
    for x, failure in ev.failures[:3]:
        values = ", ".join(f"{n} {v:.5g}" for n, v in zip(problem.names, x))
        print(f"calibrate: a run failed ({values}): {failure}", file=sys.stderr)
    if ev.failures:
        print(f"calibrate: {len(ev.failures)} of {ev.count} runs failed and counted as the worst objective",
              file=sys.stderr)
    return ev, r


def main(argv=None):
    p = argparse.ArgumentParser(prog="python3 -m snowsuite.calibrate",
                                description="Calibrates point-model parameters to daily snow observations.")
    p.add_argument("config", help="the calibration's TOML file")
    p.add_argument("--workers", type=int, metavar="N", help="model runs at a time (default: the config's)")
    p.add_argument("--budget", type=int, metavar="RUNS", help="model runs at most (default: the config's)")
    p.add_argument("--output", metavar="DIR", help="folder of the calibrated files (default: the config's)")
    p.add_argument("--snowpoint", metavar="PATH", help="the snowpoint program (default: build/bin/snowpoint)")
    a = p.parse_args(argv)
    try:
        config = load_config(a.config)
        config["path"] = a.config
        if a.budget is not None:
            if a.budget < 1:
                raise CalibrationError("--budget takes 1 run or more")
            config["optimizer"]["budget"] = a.budget
        if a.output:
            config["output"] = os.path.abspath(a.output)
        workers = a.workers if a.workers is not None else config["optimizer"]["workers"]
        if workers < 0:
            raise CalibrationError("--workers takes 0 (one per core) or more")
        workers = workers or usable_cores()
        calibrate(config, find_snowpoint(a.snowpoint), workers)
    except (CalibrationError, paramfile.ParamFileError, skill.SkillError, OSError) as e:
        print(f"calibrate: {e}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    # A reader that stops early (| head) ends the command quietly, as it ends any other.
    signal.signal(signal.SIGPIPE, signal.SIG_DFL)
    sys.exit(main())
