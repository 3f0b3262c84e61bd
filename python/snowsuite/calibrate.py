"""Calibration of point-model parameters to daily snow observations, over
one or more cases (sites, winters or parts of a winter).

    python3 -m snowsuite.calibrate CONFIG [--workers N | --scheduler ADDRESS | --serial]
                                   [--budget RUNS] [--output DIR] [--snowpoint PATH]
                                   [--no-leave-one-out]

CONFIG is a TOML file (paths relative to its folder); docs/calibration.md
describes every setting. In short:

    output = "out/calibrated"

    [[case]]                         # one table per case; the objective sums over them
    name = "2005-06"
    master = "master.txt"            # the run: forcing, parameter, site, coefficient files, irad
    observations = "data/obs.txt"    # daily observations, as snowsuite.skill reads them
    swe_column = 7                   # optional: 7 in a text file, the first "swe..." column of a CSV file
    daily = "mean"                   # the daily simulated value: "mean" or an hour of the day
    weight = 1.0
    from = 2005-10-01                # the observation days that count (default: all)
    to = 2006-06-30

    [objective]
    meltout_penalty = 5.0            # kg/m2 per day of melt-out error

    [prior]
    weight = 10.0                    # kg/m2 for a parameter moved across its whole range

    [optimizer]
    method = "differential_evolution"
    budget = 3000
    popsize = 10
    seed = 1

    [parameters]                     # name = [lower, upper], or {bounds = [...], prior = W}
    avo = [0.85, 0.98]

    [fixed]                          # name = "why it is not calibrated"
    df = "the gauge's undercatch is not known"

    [equifinality]
    margin = 0.05                    # the sets within 5 % of the best objective
    sets = 30                        # at most this many of them are run again for the SWE band

The objective of a parameter set is the weighted sum over the cases of the
daily SWE RMSE plus the melt-out penalty, plus the prior: for every
calibrated parameter its weight times the square of its distance from the
documented value (the first case's files) in units of its range.
"""

import argparse
import datetime
import math
import os
import signal
import sys
import tempfile
import time
import tomllib

import numpy as np
import pandas as pd

from . import backend, engine, paramfile, programs, skill

OUTPUT = backend.OUTPUT
AT_BOUND = 0.01  # a value within this share of its range from a bound is at the bound
METHODS = ("differential_evolution", "minimize")
CASE_KEYS = {"name", "master", "observations", "swe_column", "daily", "weight", "from", "to"}
OPTIMIZER = {"method": "differential_evolution", "budget": 1000, "popsize": 10, "seed": 1, "workers": 0,
             "tol": 0.01}
EQUIFINALITY = {"margin": 0.05, "sets": 30}
TOP_KEYS = {"output", "case", "objective", "prior", "optimizer", "parameters", "fixed", "equifinality",
            "validation"} | CASE_KEYS
# The snowfall multiplier takes up any error in the mass the model keeps as
# readily as the gauge's; it is calibrated only where the undercatch is known.
MULTIPLIER = "df"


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
    unknown = set(raw) - TOP_KEYS
    if unknown:
        raise CalibrationError(f"{path}: unknown setting {sorted(unknown)[0]}")
    c = {"path": path, "output": os.path.join(here, raw.get("output", "out/calibrated"))}
    c["cases"] = load_cases(path, here, raw)
    c["objective"] = _table(path, raw, "objective", {"meltout_penalty": 0.0})
    c["prior"] = _table(path, raw, "prior", {"weight": 0.0})
    c["optimizer"] = _table(path, raw, "optimizer", OPTIMIZER)
    c["equifinality"] = _table(path, raw, "equifinality", EQUIFINALITY)
    c["validation"] = _table(path, raw, "validation", {"leave_one_out": True})
    for what, key in (("objective", "meltout_penalty"), ("prior", "weight"), ("equifinality", "margin")):
        v = c[what][key]
        if isinstance(v, bool) or not isinstance(v, (int, float)) or not v >= 0:
            raise CalibrationError(f"{path}: {what}.{key} must be a number of 0 or more")
    if not isinstance(c["validation"]["leave_one_out"], bool):
        raise CalibrationError(f"{path}: validation.leave_one_out is true or false")
    opt = c["optimizer"]
    if opt["method"] not in METHODS:
        raise CalibrationError(f"{path}: optimizer.method is differential_evolution or minimize, found "
                               f"\"{opt['method']}\"")
    for k in ("budget", "popsize", "workers", "seed"):
        if isinstance(opt[k], bool) or not isinstance(opt[k], int) or opt[k] < (0 if k in ("workers", "seed") else 1):
            raise CalibrationError(f"{path}: optimizer.{k} must be a whole number"
                                   f"{' of 0 or more' if k in ('workers', 'seed') else ' of 1 or more'}")
    if isinstance(opt["tol"], bool) or not isinstance(opt["tol"], (int, float)) or not opt["tol"] >= 0:
        raise CalibrationError(f"{path}: optimizer.tol must be a number of 0 or more")
    sets = c["equifinality"]["sets"]
    if isinstance(sets, bool) or not isinstance(sets, int) or sets < 1:
        raise CalibrationError(f"{path}: equifinality.sets must be a whole number of 1 or more")
    c["parameters"], c["priors"] = check_parameters(path, raw.get("parameters"), c["prior"]["weight"])
    c["fixed"] = check_fixed(path, raw.get("fixed", {}), c["parameters"])
    return c


def _table(path, raw, name, defaults):
    v = raw.get(name, {})
    if not isinstance(v, dict):
        raise CalibrationError(f"{path}: [{name}] must be a table")
    unknown = set(v) - set(defaults)
    if unknown:
        raise CalibrationError(f"{path}: unknown setting {name}.{sorted(unknown)[0]}")
    return {**defaults, **v}


def load_cases(path, here, raw):
    """The cases: the [[case]] tables, or the one case of master and
    observations given at the top."""
    if "case" in raw:
        if "master" in raw or "observations" in raw:
            raise CalibrationError(f"{path}: give the run in [[case]] tables or at the top, not both")
        tables = raw["case"]
        if not isinstance(tables, list) or not tables:
            raise CalibrationError(f"{path}: case must be a list of [[case]] tables")
    else:
        tables = [{k: raw[k] for k in CASE_KEYS if k in raw}]
    cases = []
    for i, t in enumerate(tables, start=1):
        where = f"{path}: case {i}"
        unknown = set(t) - CASE_KEYS
        if unknown:
            raise CalibrationError(f"{where}: unknown setting {sorted(unknown)[0]}")
        case = {"name": str(t.get("name", f"case{i}" if len(tables) > 1 else "case")),
                "swe_column": t.get("swe_column"), "daily": t.get("daily", "mean"),
                "weight": t.get("weight", 1.0)}
        for k in ("master", "observations"):
            if k not in t:
                raise CalibrationError(f"{where}: no {k} = \"FILE\"")
            case[k] = os.path.join(here, t[k])
        # None: the observation format's own column (7 in a text file, the
        # first "swe..." column of a CSV file); a CSV column may be named.
        c = case["swe_column"]
        named = isinstance(c, str) and c != "" and not c.strip().isdigit()
        if c is not None and not named and (isinstance(c, bool) or not isinstance(c, int) or c < 4):
            raise CalibrationError(f"{where}: swe_column must be a column number of 4 or more (after year, "
                                   "month and day), or the name of a column of a CSV file")
        d = case["daily"]
        if d != "mean" and (isinstance(d, bool) or not isinstance(d, (int, float)) or not 0 <= d <= 24):
            raise CalibrationError(f"{where}: daily is \"mean\" or an hour from 0 to 24")
        w = case["weight"]
        if isinstance(w, bool) or not isinstance(w, (int, float)) or not w > 0:
            raise CalibrationError(f"{where}: weight must be a number above 0")
        for k in ("from", "to"):
            case[k] = _day(where, k, t.get(k))
        if case["from"] is not None and case["to"] is not None and case["from"] > case["to"]:
            raise CalibrationError(f"{where}: from {case['from']:%Y-%m-%d} is after to {case['to']:%Y-%m-%d}")
        if case["name"] in (c["name"] for c in cases):
            raise CalibrationError(f"{where}: a second case named \"{case['name']}\"")
        cases.append(case)
    return cases


def _day(where, key, v):
    if v is None:
        return None
    if isinstance(v, datetime.datetime) or not isinstance(v, (datetime.date, str)):
        raise CalibrationError(f"{where}: {key} is a day, YYYY-MM-DD")
    try:
        return pd.Timestamp(v.isoformat() if isinstance(v, datetime.date) else v).normalize()
    except ValueError:
        raise CalibrationError(f"{where}: {key} is a day, YYYY-MM-DD, found \"{v}\"") from None


def check_parameters(path, table, prior_weight):
    """The calibrated names with their bounds, in the order given, and the
    prior weight of each."""
    if not table:
        raise CalibrationError(f"{path}: [parameters] names no parameter to calibrate")
    known = paramfile.PARAM_NAMES + paramfile.SITE_NAMES
    bounds, priors = {}, {}
    for name, b in table.items():
        if name not in known:
            raise CalibrationError(f"{path}: parameters.{name}: not a parameter or site variable "
                                   f"(known: {', '.join(known)})")
        prior = prior_weight
        if isinstance(b, dict):
            unknown = set(b) - {"bounds", "prior"}
            if unknown or "bounds" not in b:
                raise CalibrationError(f"{path}: parameters.{name} takes [lower, upper] or "
                                       "{bounds = [lower, upper], prior = WEIGHT}")
            prior = b.get("prior", prior_weight)
            if isinstance(prior, bool) or not isinstance(prior, (int, float)) or not prior >= 0:
                raise CalibrationError(f"{path}: parameters.{name}: prior must be a number of 0 or more")
            b = b["bounds"]
        if (not isinstance(b, list) or len(b) != 2 or not all(isinstance(v, (int, float)) for v in b)
                or not b[0] < b[1]):
            raise CalibrationError(f"{path}: parameters.{name} takes [lower, upper] with lower below upper")
        bounds[name] = (float(b[0]), float(b[1]))
        priors[name] = float(prior)
    return bounds, priors


def check_fixed(path, table, calibrated):
    if not isinstance(table, dict):
        raise CalibrationError(f"{path}: [fixed] must be a table of name = \"reason\"")
    known = paramfile.PARAM_NAMES + paramfile.SITE_NAMES
    for name, reason in table.items():
        if name not in known:
            raise CalibrationError(f"{path}: fixed.{name}: not a parameter or site variable")
        if name in calibrated:
            raise CalibrationError(f"{path}: {name} is both calibrated and fixed")
        if not isinstance(reason, str) or not reason.strip():
            raise CalibrationError(f"{path}: fixed.{name} takes the reason it is held fixed, as a text")
    return dict(table)


# --- The cases, and the score of one run ------------------------------------


class Case:
    """One case as the workers score it: its run, and its observations laid
    out on the days of that run. The daily values are built once from the
    documented run's stamps; every run of the case has the same steps."""

    def __init__(self, config_case, snowpoint):
        self.name = config_case["name"]
        self.weight = float(config_case["weight"])
        self.master = config_case["master"]
        self.obs_path = config_case["observations"]
        self.daily = config_case["daily"]
        folder = os.path.dirname(self.master)
        names, irad = paramfile.read_master(self.master)
        forcing, _, param, site, coef = (os.path.join(folder, n) for n in names)
        for what, f in (("forcing", forcing), ("coefficient", coef)):
            if not os.path.isfile(f):
                raise CalibrationError(f"{self.master}: the {what} file {f} does not exist"
                                       + (" (the example's run script makes it)" if what == "forcing" else ""))
        self.param_file, self.site_file = param, site
        self.inputs = [self.master, forcing, param, site, coef, self.obs_path]
        self.run = backend.PointRun(snowpoint, forcing, coef, irad, paramfile.read_param(param),
                                    paramfile.read_site(site))
        obs = skill.read_obs(self.obs_path, config_case["swe_column"])
        lo, hi = config_case["from"], config_case["to"]
        keep = np.ones(len(obs), dtype=bool)
        if lo is not None:
            keep &= obs.index >= lo
        if hi is not None:
            keep &= obs.index <= hi
        self.obs = obs[keep]
        if self.obs["swe"].dropna().empty:
            raise CalibrationError(f"{self.obs_path}: no observed water equivalent"
                                   f"{' from ' + format(lo, '%Y-%m-%d') if lo is not None else ''}"
                                   f"{' to ' + format(hi, '%Y-%m-%d') if hi is not None else ''}")
        self.obs_meltout = skill.meltout(self.obs["swe"])
        self.steps = None

    def lay_out(self, steps):
        """The days of the run whose stamps are `steps.dates`, and the
        observations on them."""
        index = _stamps(steps.dates)
        self.steps = len(index)
        self.end_day = index[-1].normalize()
        if self.daily == "mean":
            dt = pd.Series(index).diff().median() if len(index) > 1 else pd.Timedelta(0)
            codes, days = pd.factorize((index - dt / 2).floor("D"), sort=True)
            self.codes, self.counts, self.pick = codes, np.bincount(codes), None
        else:
            # the step whose end state stands for the day: skill.daily on the step numbers
            picked = skill.daily(pd.Series(np.arange(len(index), dtype=float), index=index), self.daily)
            days, self.pick, self.codes = picked.index, picked.to_numpy().astype(int), None
        self.days = pd.DatetimeIndex(days)
        self.obs_on_days = self.obs["swe"].reindex(self.days).to_numpy()
        self.scored = np.isfinite(self.obs_on_days)
        if not self.scored.any():
            raise CalibrationError(f"{self.name}: the run and the observations have no day in common")

    def daily_swe(self, swe_m):
        """Daily SWE in kg/m2 from the water equivalent of every step in m."""
        kg = swe_m * skill.RHOW
        if self.pick is not None:
            return kg[self.pick]
        return np.bincount(self.codes, weights=kg) / self.counts

    def score(self, swe_m, penalty):
        """(SWE RMSE, days of melt-out missed) of one run's steps."""
        if len(swe_m) != self.steps:
            raise backend.RunError(f"{len(swe_m)} steps, not the {self.steps} of the documented run")
        sim = self.daily_swe(swe_m)
        e = sim[self.scored] - self.obs_on_days[self.scored]
        rmse = float(np.sqrt(np.mean(e * e)))
        if penalty == 0 or self.obs_meltout is None:
            return rmse, 0
        melt = _meltout(sim, self.days)
        if melt is None:
            return rmse, (self.end_day - self.obs_meltout).days + 1
        return rmse, abs((melt - self.obs_meltout).days)


def _stamps(dates):
    return pd.DatetimeIndex(pd.to_datetime(pd.DataFrame({"year": dates[:, 0].astype(int),
                                                         "month": dates[:, 1].astype(int),
                                                         "day": dates[:, 2].astype(int)}))
                            + pd.to_timedelta(np.rint(dates[:, 3] * 3600).astype(np.int64), unit="s"))


def _meltout(sim, days):
    """skill.meltout on an array: the first day after the (first) peak with
    less than the threshold."""
    peak = int(np.argmax(sim))
    below = np.flatnonzero(sim[peak + 1:] < skill.MELTOUT_THRESHOLD)
    return days[peak + 1 + below[0]] if below.size else None


class Problem:
    """What every evaluation needs; picklable, sent to the workers once."""

    def __init__(self, cases, bounds, priors, penalty):
        self.cases = cases
        self.names = list(bounds)
        self.bounds = [bounds[n] for n in self.names]
        self.priors = np.array([priors[n] for n in self.names])
        self.penalty = float(penalty)
        first = cases[0].run
        # The documented values are those of the first case's files.
        self.documented = np.array([{**first.param, **first.site}[n] for n in self.names])
        self.scratch = None  # the temporary folder of this machine's runs

    def subset(self, keep):
        p = Problem.__new__(Problem)
        p.__dict__.update(self.__dict__)
        p.cases = [c for c in self.cases if c.name in keep]
        return p

    def prior(self, x):
        width = np.array([hi - lo for lo, hi in self.bounds])
        return float(np.sum(self.priors * ((np.asarray(x) - self.documented) / width) ** 2))

    def terms(self, x, values_of_case=None):
        """Each case's (RMSE, melt-out days missed) for the set x. Cases
        that share a run (the same files, other observation days) run it once."""
        values = dict(zip(self.names, (float(v) for v in x)))
        done = {}
        out = []
        folder = self.scratch if self.scratch and os.path.isdir(self.scratch) else None
        for case in self.cases:
            key = (case.master, case.run.forcing)
            if key not in done:
                with tempfile.TemporaryDirectory(prefix="run-", dir=folder) as d:
                    done[key] = backend.run_point(case.run, values, d).swe
            out.append(case.score(done[key], self.penalty))
        return out

    def objective_of(self, terms, x):
        return (sum(c.weight * (rmse + self.penalty * miss) for c, (rmse, miss) in zip(self.cases, terms))
                + self.prior(x))


def evaluate(problem, x):
    """(objective, per-case terms, failure) of one parameter set; a run that
    fails scores infinity and says why."""
    try:
        terms = problem.terms(x)
        return problem.objective_of(terms, x), terms, None
    except (backend.RunError, OSError, ValueError) as e:
        return math.inf, None, str(e)


def daily_runs(problem, x):
    """The daily SWE of every case for the set x, for the equifinality band."""
    values = dict(zip(problem.names, (float(v) for v in x)))
    folder = problem.scratch if problem.scratch and os.path.isdir(problem.scratch) else None
    out = []
    for case in problem.cases:
        with tempfile.TemporaryDirectory(prefix="run-", dir=folder) as d:
            out.append(case.daily_swe(backend.run_point(case.run, values, d).swe))
    return out


# --- The optimisation -------------------------------------------------------


class Evaluations:
    """Runs batches of parameter sets on the engine and keeps every set with
    its objective, the best one and the failures."""

    def __init__(self, problem, eng):
        self.problem = problem
        self.engine = eng
        self.xs, self.values = [], []
        self.best = (math.inf, None)
        self.failures = []

    def map(self, xs):
        xs = [np.asarray(x, dtype=float) for x in xs]
        results = self.engine.map(evaluate, xs, self.problem)
        for x, (value, _, failure) in zip(xs, results):
            self.xs.append(x)
            self.values.append(value)
            if failure is not None:
                self.failures.append((x, failure))
            if value < self.best[0]:
                self.best = (value, x)
        return [value for value, _, _ in results]

    @property
    def count(self):
        return len(self.xs)

    def one(self, x):
        return self.map([x])[0]


def optimise(problem, optimizer, eng):
    """The best parameter set found within the budget, and the evaluations."""
    from scipy import optimize

    lower = np.array([b[0] for b in problem.bounds])
    upper = np.array([b[1] for b in problem.bounds])
    x0 = np.clip(problem.documented, lower, upper)
    ev = Evaluations(problem, eng)
    if optimizer["method"] == "differential_evolution":
        # SciPy's population has popsize members per parameter, and 5 at least;
        # one generation is the initial population, maxiter counts the rest.
        per_generation = generation_size(optimizer, problem)
        maxiter = optimizer["budget"] // per_generation - 1
        optimize.differential_evolution(_unused, problem.bounds, maxiter=maxiter,
                                        popsize=optimizer["popsize"], seed=optimizer["seed"], x0=x0,
                                        tol=optimizer["tol"],
                                        workers=lambda f, xs: ev.map(xs), updating="deferred",
                                        polish=False, init="latinhypercube")
    else:
        optimize.minimize(ev.one, x0, method="Nelder-Mead", bounds=list(zip(lower, upper)),
                          options={"maxfev": optimizer["budget"], "xatol": 1e-4, "fatol": 1e-3})
    return ev


def generation_size(optimizer, problem):
    per_generation = max(optimizer["popsize"] * len(problem.names), 5)
    if optimizer["method"] == "differential_evolution" and optimizer["budget"] < per_generation:
        raise CalibrationError(f"a budget of {optimizer['budget']} runs is less than one population of "
                               f"{per_generation} (popsize times the parameters, and 5 at least)")
    return per_generation


def _unused(x):
    # differential_evolution wants a function even when its workers map
    # something else; the evaluations go through Evaluations.map.
    raise AssertionError("evaluated through the workers")


# --- Equifinality -------------------------------------------------------------


def behavioural(ev, margin, most):
    """The distinct sets whose objective lies within `margin` (a share) of
    the best, best first; at most `most` of them, spread evenly over that
    ranking when there are more."""
    best = ev.best[0]
    order = np.argsort(np.asarray(ev.values), kind="stable")
    chosen, seen = [], set()
    for i in order:
        if not ev.values[i] <= best * (1 + margin):
            break
        key = tuple(np.round(ev.xs[i], 12))
        if key not in seen:
            seen.add(key)
            chosen.append(int(i))
    within = len(chosen)
    if within > most:
        chosen = [chosen[int(round(k * (within - 1) / (most - 1)))] for k in range(most)] if most > 1 else chosen[:1]
    return within, chosen


def swe_band(runs):
    """Per case: the lowest and highest daily SWE of the runs (the first run
    is the best one)."""
    return [(np.min(np.stack(r), axis=0), np.max(np.stack(r), axis=0)) for r in zip(*runs)]


def draw_band(path, case, best, low, high):
    """The band of the behavioural sets around the best run, with the
    observations; False when matplotlib is missing."""
    try:
        import matplotlib
        matplotlib.use("Agg")
        import matplotlib.pyplot as plt
    except ImportError:
        return False
    fig, ax = plt.subplots(figsize=(9, 4.5))
    ax.fill_between(case.days, low, high, color="tab:blue", alpha=0.3, linewidth=0,
                    label="sets within the margin")
    ax.plot(case.days, best, color="tab:blue", linewidth=1.2, label="best set")
    obs = case.obs["swe"].dropna()
    ax.plot(obs.index, obs.to_numpy(), "k.", markersize=3, label="observed")
    ax.set_ylabel("SWE (kg/m2)")
    ax.set_title(f"{case.name}: daily SWE")
    ax.legend(loc="upper left")
    fig.autofmt_xdate()
    fig.tight_layout()
    fig.savefig(path, dpi=100)
    plt.close(fig)
    return True


# --- Reporting ----------------------------------------------------------------


def parameter_table(problem, x, fixed):
    lines = [f"{'parameter':<10} {'documented':>10} {'calibrated':>11}   {'bounds':<18} prior"]
    for name, (lo, hi), v0, v, w in zip(problem.names, problem.bounds, problem.documented, x, problem.priors):
        flag = ""
        if v - lo <= AT_BOUND * (hi - lo):
            flag = "  at its lower bound"
        elif hi - v <= AT_BOUND * (hi - lo):
            flag = "  at its upper bound"
        penalty = w * ((v - v0) / (hi - lo)) ** 2
        lines.append(f"{name:<10} {v0:>10.5g} {v:>11.5g}   {f'[{lo:g}, {hi:g}]':<18} {penalty:.3g}{flag}")
    first = problem.cases[0].run
    for name, reason in fixed.items():
        lines.append(f"{name:<10} {({**first.param, **first.site})[name]:>10.5g} {'fixed':>11}   {reason}")
    return "\n".join(lines)


def case_table(problem, documented_terms, best_terms):
    lines = [f"{'case':<16} {'weight':>6}   {'SWE RMSE documented':>19} {'calibrated':>10}   "
             f"{'melt-out missed':>15} {'calibrated':>10}"]
    for c, (r0, m0), (r1, m1) in zip(problem.cases, documented_terms, best_terms):
        lines.append(f"{c.name:<16} {c.weight:>6g}   {r0:>19.1f} {r1:>10.1f}   {m0:>13d} d {m1:>8d} d")
    return "\n".join(lines)


def note(problem, config, count, value, fixed):
    calibrated = ", ".join(f"{n} [{lo:g}, {hi:g}]" for n, (lo, hi) in zip(problem.names, problem.bounds))
    text = (f"Calibrated by python3 -m snowsuite.calibrate {os.path.basename(config['path'])}: {calibrated}\n"
            f"against {', '.join(c.obs_path for c in problem.cases)} ({config['optimizer']['method']}, "
            f"{count} runs);\nobjective {value:.4g} (daily SWE RMSE in kg/m2"
            f"{' + ' + format(problem.penalty, 'g') + ' per day of melt-out error' if problem.penalty else ''}"
            f"{', summed over the cases' if len(problem.cases) > 1 else ''}"
            f"{', + the prior' if problem.priors.any() else ''}).\n")
    for name, reason in fixed.items():
        text += f"{name} held fixed: {reason}\n"
    return text


def output_folder(config, cases, case):
    """Where a case's calibrated files go: the output folder, or with several
    cases a folder of the case's name in it."""
    return config["output"] if len(cases) == 1 else os.path.join(config["output"], case.name)


def check_output(config, cases):
    """Refuses an output folder that holds any of the run's inputs: the
    calibrated files would overwrite them."""
    if os.path.exists(config["output"]) and not os.path.isdir(config["output"]):
        raise CalibrationError(f"the output {config['output']} is a file, not a folder")
    written = {os.path.realpath(output_folder(config, cases, c)) for c in cases}
    for case in cases:
        for f in case.inputs:
            if os.path.realpath(os.path.dirname(os.path.abspath(f))) in written:
                raise CalibrationError(f"the output folder {config['output']} holds the run's input "
                                       f"{f}: the calibrated param.dat, site.dat and master.txt would "
                                       "overwrite the run's own; choose another output folder")


def write_calibrated(problem, config, x, value, count):
    """Writes each case's calibrated files and runs them; the skill of each run."""
    text = note(problem, config, count, value, config["fixed"])
    values = dict(zip(problem.names, (float(v) for v in x)))
    results = []
    for case in problem.cases:
        out = output_folder(config, problem.cases, case)
        os.makedirs(out, exist_ok=True)
        param, site = backend.with_values(case.run, values)
        backend.write_inputs(case.run, param, site, out, text)
        steps = backend.run_point(case.run, values, out, dates=True, console=os.path.join(out, "console.txt"))
        # run_point wrote the files again, without the note
        backend.write_inputs(case.run, param, site, out, text)
        sim = pd.Series(steps.swe * skill.RHOW, index=_stamps(steps.dates))
        results.append((out, skill.skill(skill.daily(sim, case.daily), case.obs)))
    return results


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


class Progress:
    """A progress bar on standard error when it is a terminal (tqdm), else
    nothing: the table at the end says it all."""

    def __init__(self, total, what):
        self.bar = None
        try:
            from tqdm import tqdm
            self.bar = tqdm(total=total, desc=what, unit="run", file=sys.stderr, disable=None, leave=False)
        except ImportError:
            pass

    def __call__(self, n):
        if self.bar is not None:
            self.bar.update(n)

    def close(self):
        if self.bar is not None:
            self.bar.close()


def run_calibration(problem, config, eng, what):
    """One optimisation on the engine, with a progress bar."""
    bar = Progress(config["optimizer"]["budget"], what)
    eng.progress = bar
    try:
        return optimise(problem, config["optimizer"], eng)
    finally:
        bar.close()
        eng.progress = None


def leave_one_out(names, fit, score):
    """Leave-one-case-out validation: for each case, `fit` (the names of the
    cases to calibrate on) gives a set, and `score` (a case name, a set) the
    case's (RMSE, melt-out days missed) with it. Returns per case the set
    fitted without it and its out-of-sample terms."""
    rows = []
    for name in names:
        x = fit([n for n in names if n != name])
        rows.append((name, x, score(name, x)))
    return rows


def validate(problem, config, eng, best_terms, documented_terms):
    """leave_one_out on the engine; the lines of its table and its rows."""

    def fit(names):
        ev = run_calibration(problem.subset(set(names)), config, eng, "without " + ", ".join(
            c.name for c in problem.cases if c.name not in names))
        if ev.best[1] is None:
            raise CalibrationError(f"calibrated on {', '.join(names)}: every run failed; the first: "
                                   f"{ev.failures[0][1]}")
        return ev.best[1]

    def score(name, x):
        _, terms, failure = eng.map(evaluate, [x], problem.subset({name}))[0]
        if failure is not None:
            raise CalibrationError(f"{name} with the set calibrated without it: {failure}")
        return terms[0]

    rows = leave_one_out([c.name for c in problem.cases], fit, score)
    lines = [f"{'left out':<16}   {'SWE RMSE documented':>19} {'in-sample':>10} {'out-of-sample':>13}   "
             f"{'melt-out missed: in':>19} {'out':>5}"]
    for (name, x, (r_out, m_out)), (r_in, m_in), (r0, _) in zip(rows, best_terms, documented_terms):
        lines.append(f"{name:<16}   {r0:>19.1f} {r_in:>10.1f} {r_out:>13.1f}   {m_in:>17d} d {m_out:>3d} d")
    for name, x, _ in rows:
        lines.append(f"  set without {name}: " + ", ".join(f"{n} {v:.4g}" for n, v in zip(problem.names, x)))
    return lines, rows


def lay_out_cases(cases, scratch):
    """The documented run of each case, in this process: it lays out the
    case's days."""
    for case in cases:
        with tempfile.TemporaryDirectory(dir=scratch) as d:
            case.lay_out(backend.run_point(case.run, {}, d, dates=True))


def equifinal_sets(problem, ev, settings, eng):
    """Prints the sets within the margin and the range of each parameter
    among them; their daily SWE (the best first) and each case's band."""
    margin, most = settings["margin"], settings["sets"]
    within, chosen = behavioural(ev, margin, most)
    sets = [ev.xs[i] for i in chosen]
    runs = eng.map(daily_runs, sets, problem)
    spread = np.array(sets).T
    print(f"equifinality: {within} distinct set{'s' if within != 1 else ''} within {margin:.0%} of the best "
          f"objective ({ev.best[0]:.4g} to {ev.best[0] * (1 + margin):.4g}); "
          f"{len(sets)} of them run again")
    print("  " + ", ".join(f"{n} {lo:.4g} to {hi:.4g}" for n, lo, hi in
                           zip(problem.names, spread.min(axis=1), spread.max(axis=1))))
    return within, runs, swe_band(runs)


def write_bands(results, cases, bands, best_runs):
    """Each case's band of SWE as a CSV and a figure, in its output folder."""
    for (out, _), case, (low, high), best in zip(results, cases, bands, best_runs):
        width = high - low
        frame = pd.DataFrame({"best_kg_m2": best, "low_kg_m2": low, "high_kg_m2": high,
                              "observed_kg_m2": case.obs_on_days}, index=case.days.rename("day"))
        frame.to_csv(os.path.join(out, "equifinality.csv"), float_format="%.6g")
        drawn = draw_band(os.path.join(out, "equifinality.png"), case, best, low, high)
        print(f"  {case.name}: SWE band {width.mean():.1f} kg/m2 wide on average, {width.max():.1f} at most "
              f"(on {case.days[int(np.argmax(width))]:%Y-%m-%d}); {os.path.join(out, 'equifinality.csv')}"
              f"{', equifinality.png' if drawn else ' (no figure: matplotlib is not installed)'}")


def report_failures(problem, ev):
    for x, failure in ev.failures[:3]:
        values = ", ".join(f"{n} {v:.5g}" for n, v in zip(problem.names, x))
        print(f"calibrate: a run failed ({values}): {failure}", file=sys.stderr)
    if ev.failures:
        print(f"calibrate: {len(ev.failures)} of {ev.count} runs failed and counted as the worst objective",
              file=sys.stderr)


def calibrate(config, snowpoint, eng):
    """Runs the calibration on the engine; prints as it goes; returns a dict
    of what it found."""
    cases = [Case(c, snowpoint) for c in config["cases"]]
    check_output(config, cases)
    problem = Problem(cases, config["parameters"], config["priors"], config["objective"]["meltout_penalty"])
    generation_size(config["optimizer"], problem)
    if MULTIPLIER in problem.names:
        print(f"calibrate: {MULTIPLIER}, the snowfall multiplier, is calibrated: it takes up any mass error of "
              "the model as readily as the gauge's undercatch; hold it fixed unless the undercatch is known",
              file=sys.stderr)
    problem.scratch = eng.scratch
    lay_out_cases(cases, eng.scratch)
    start = time.monotonic()
    ev = run_calibration(problem, config, eng, "calibrating")
    seconds = time.monotonic() - start
    if ev.best[1] is None:
        raise CalibrationError(f"every one of the {ev.count} runs failed; the first: {ev.failures[0][1]}")
    x0 = np.clip(problem.documented, [b[0] for b in problem.bounds], [b[1] for b in problem.bounds])
    (v0, documented_terms, f0), (v1, best_terms, _) = eng.map(evaluate, [x0, ev.best[1]], problem)
    if f0 is not None:
        raise CalibrationError(f"the documented values: {f0}")
    print(f"calibration: {ev.count} runs {eng.describe()} in {seconds:.1f} s "
          f"({ev.count / seconds:.1f} runs/s); objective {v1:.4g} (the documented values"
          f"{'' if np.array_equal(x0, problem.documented) else ' within the bounds'}: {v0:.4g})")
    print(parameter_table(problem, ev.best[1], config["fixed"]))
    print(case_table(problem, documented_terms, best_terms))
    within, runs, bands = equifinal_sets(problem, ev, config["equifinality"], eng)
    results = write_calibrated(problem, config, ev.best[1], v1, ev.count)
    write_bands(results, cases, bands, runs[0])
    print(f"written:    {', '.join(os.path.join(out, 'param.dat') for out, _ in results)}")
    for (out, r), case in zip(results, cases):
        print(f"calibrated run{' of ' + case.name if len(cases) > 1 else ''}:")
        print(skill.report(r))
    loo = None
    if len(cases) > 1 and config["validation"]["leave_one_out"]:
        lines, loo = validate(problem, config, eng, best_terms, documented_terms)
        print("leave-one-case-out (SWE RMSE in kg/m2 of the case left out: calibrated on all cases, "
              "and on all the others):")
        print("\n".join(lines))
    report_failures(problem, ev)
    return {"evaluations": ev, "best": ev.best, "documented": v0, "terms": best_terms,
            "documented_terms": documented_terms, "skill": [r for _, r in results], "within": within,
            "bands": bands, "leave_one_out": loo, "seconds": seconds}


def main(argv=None):
    p = argparse.ArgumentParser(prog="python3 -m snowsuite.calibrate",
                                description="Calibrates point-model parameters to daily snow observations.")
    p.add_argument("config", help="the calibration's TOML file")
    g = p.add_mutually_exclusive_group()
    g.add_argument("--workers", type=int, metavar="N",
                   help="workers of the local Dask cluster (default: the config's; 0: one per core)")
    g.add_argument("--scheduler", metavar="ADDRESS",
                   help="run on the Dask cluster of this scheduler (tcp://host:port)")
    g.add_argument("--serial", action="store_true", help="run every model run in this process, one at a time")
    p.add_argument("--budget", type=int, metavar="RUNS", help="model runs at most (default: the config's)")
    p.add_argument("--output", metavar="DIR", help="folder of the calibrated files (default: the config's)")
    p.add_argument("--snowpoint", metavar="PATH", help="the snowpoint program (default: build/bin/snowpoint)")
    p.add_argument("--no-leave-one-out", action="store_true",
                   help="skip the leave-one-case-out validation of a calibration with several cases")
    a = p.parse_args(argv)
    eng = None
    try:
        with engine.stop_on_signals():
            try:
                config = load_config(a.config)
                if a.budget is not None:
                    if a.budget < 1:
                        raise CalibrationError("--budget takes 1 run or more")
                    config["optimizer"]["budget"] = a.budget
                if a.output:
                    config["output"] = os.path.abspath(a.output)
                if a.no_leave_one_out:
                    config["validation"]["leave_one_out"] = False
                workers = a.workers if a.workers is not None else config["optimizer"]["workers"]
                if workers < 0:
                    raise CalibrationError("--workers takes 0 (one per core) or more")
                snowpoint = find_snowpoint(a.snowpoint)
                eng = engine.Engine(workers, a.scheduler, a.serial)
                with eng:
                    calibrate(config, snowpoint, eng)
            except (CalibrationError, engine.EngineError, paramfile.ParamFileError, skill.SkillError,
                    backend.RunError, OSError) as e:
                print(f"calibrate: {e}", file=sys.stderr)
                return 1
    except engine.Stopped as s:
        engine.ignore_stop_signals()
        if eng is not None:
            eng.close()
        engine.end_by_signal("calibrate", s.signum,
                             "the workers are stopped and the temporary folders removed")
    return 0


if __name__ == "__main__":
    # A reader that stops early (| head) ends the command quietly, as it ends any other.
    signal.signal(signal.SIGPIPE, signal.SIG_DFL)
    sys.exit(main())
