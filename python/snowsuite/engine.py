"""Where the many runs of a calibration or an ensemble happen: in this
process one after the other, on a Dask cluster of this machine's cores
(the default), or on a Dask cluster started elsewhere with dask-scheduler
and dask-worker.

    with Engine(workers=0, scheduler=None, serial=False) as engine:
        results = engine.map(function, items, shared)

`map` calls function(shared, item) for every item and returns the results
in the order of the items, whichever worker ran which, so a computation
gives the same numbers on every engine. `shared` (the description of the
problem) goes to the workers once.

A signal (SIGTERM, SIGINT, SIGHUP) ends a computation cleanly: the workers
of a local cluster stop, the caller's temporary folders go (the `cleanup`
callables given to the engine), one line says so, and the process ends by
that signal, so that whoever sent it sees it was obeyed.
"""

import contextlib
import os
import shutil
import signal
import sys
import tempfile

STOP_SIGNALS = (signal.SIGTERM, signal.SIGINT, signal.SIGHUP)
LOOPBACK = "127.0.0.1"


class Stopped(BaseException):
    """A stop signal arrived; BaseException so that no `except Exception`
    on the way up swallows it."""

    def __init__(self, signum):
        super().__init__(signum)
        self.signum = signum


def usable_cores():
    try:
        return len(os.sched_getaffinity(0))
    except AttributeError:
        return os.cpu_count() or 1


class Engine:
    def __init__(self, workers=0, scheduler=None, serial=False, progress=None):
        self.workers = workers or usable_cores()
        self.scheduler = scheduler
        self.serial = serial
        self.progress = progress  # called with the number of results just come in
        self.client = None
        self.cluster = None
        self.scratch = None
        self._shared = (None, None)  # the shared object last sent to the workers, and its future
        self.cleanup = []  # callables that remove what the computation made, run once it ends

    def describe(self):
        if self.serial:
            return "in this process"
        if self.scheduler:
            n = len(self.client.scheduler_info()["workers"])
            return f"on {n} worker{'s' if n != 1 else ''} of the scheduler at {self.scheduler}"
        return f"on {self.workers} worker{'s' if self.workers != 1 else ''} of a local Dask cluster"

    def __enter__(self):
        # One temporary folder holds everything this machine's runs and
        # workers write; it goes when the engine closes.
        self.scratch = tempfile.mkdtemp(prefix="snowsuite-")
        self.cleanup.append(lambda: shutil.rmtree(self.scratch, ignore_errors=True))
        if self.serial:
            return self
        try:
            from distributed import Client, LocalCluster
        except ImportError:
            raise EngineError("Dask is not installed (Debian python3-dask and python3-distributed, installed "
                              "by ./setup); --serial runs in this process") from None
        import dask

        # The workers run one model run at a time each and share nothing;
        # their own stop signals are this process's business: a Ctrl-C at a
        # terminal reaches every process of the group, and the workers
        # started here would each print a traceback.
        with _ignoring(signal.SIGINT), dask.config.set({"distributed.worker.daemon": False,
                                                        "logging.distributed": "critical"}):
            if self.scheduler:
                try:
                    self.client = Client(self.scheduler, timeout=30)
                except (OSError, TimeoutError) as e:
                    raise EngineError(f"no Dask scheduler at {self.scheduler}: {e}") from None
            else:
                # Every server of the cluster (the scheduler's and the
                # workers' HTTP servers too, which start even without a
                # dashboard) listens on this machine's loopback only.
                self.cluster = LocalCluster(n_workers=self.workers, threads_per_worker=1, processes=True,
                                            host=LOOPBACK, dashboard_address=None,
                                            scheduler_kwargs={"dashboard": False,
                                                              "dashboard_address": f"{LOOPBACK}:0"},
                                            worker_dashboard_address=f"{LOOPBACK}:0", silence_logs=50,
                                            local_directory=os.path.join(self.scratch, "dask"))
                self.client = Client(self.cluster)
        return self

    def __exit__(self, *exc):
        self.close()
        return False

    def close(self):
        """Stops the workers (of a local cluster) and runs the cleanups;
        safe to call again."""
        client, cluster = self.client, self.cluster
        self.client = self.cluster = None
        with contextlib.suppress(Exception):
            if client is not None:
                client.close(timeout=10)
        with contextlib.suppress(Exception):
            if cluster is not None:
                cluster.close(timeout=10)
        while self.cleanup:
            with contextlib.suppress(Exception):
                self.cleanup.pop()()

    def map(self, function, items, shared):
        items = list(items)
        if self.serial:
            results = []
            for item in items:
                results.append(function(shared, item))
                if self.progress:
                    self.progress(1)
            return results
        from distributed import as_completed

        if self._shared[0] is not shared:
            self._shared = (shared, self.client.scatter(shared, broadcast=True, hash=False))
        # A few tasks per worker, each a run of consecutive items: a task
        # costs the scheduler about as much as a short model run.
        workers = max(1, len(self.client.scheduler_info()["workers"]))
        size = max(1, -(-len(items) // (workers * CHUNKS_PER_WORKER)))
        chunks = [items[i:i + size] for i in range(0, len(items), size)]
        futures = self.client.map(_apply, [function] * len(chunks), [self._shared[1]] * len(chunks), chunks,
                                  pure=False)
        sizes = {f.key: len(c) for f, c in zip(futures, chunks)}
        try:
            for future in as_completed(futures):
                if self.progress:
                    self.progress(sizes[future.key])
            return [r for chunk in self.client.gather(futures) for r in chunk]
        except Exception as e:
            # The work itself reports its faults as results: what arrives
            # here is the cluster's (a worker that died, a worker without
            # the snowsuite package on its path).
            raise EngineError(f"the Dask cluster failed a task: {type(e).__name__}: {e}") from None


CHUNKS_PER_WORKER = 4


def _apply(function, shared, chunk):
    return [function(shared, item) for item in chunk]


class EngineError(Exception):
    pass


@contextlib.contextmanager
def _ignoring(signum):
    previous = signal.signal(signum, signal.SIG_IGN)
    try:
        yield
    finally:
        signal.signal(signum, previous)


@contextlib.contextmanager
def stop_on_signals():
    """Turns the stop signals into Stopped while the block runs."""

    def stop(signum, frame):
        raise Stopped(signum)

    previous = {s: signal.signal(s, stop) for s in STOP_SIGNALS}
    try:
        yield
    finally:
        for s, handler in previous.items():
            signal.signal(s, handler)


def ignore_stop_signals():
    """While a stopped program clears up: a second signal does not cut the
    cleanup short."""
    for s in STOP_SIGNALS:
        signal.signal(s, signal.SIG_IGN)


def end_by_signal(program, signum, what):
    """Says that the program stopped and what it cleared, then ends the
    process by the signal itself."""
    name = signal.Signals(signum).name
    print(f"{program}: stopped by {name}; {what}", file=sys.stderr, flush=True)
    signal.signal(signum, signal.SIG_DFL)
    os.kill(os.getpid(), signum)
    # Not reached, unless the signal is blocked: then the usual status for it.
    sys.exit(128 + signum)
