"""A run in this process (the model library's Python extension) gives the
numbers a snowpoint process gives; without the extension every run is a
snowpoint process."""

import os

import numpy as np
import pytest

from snowsuite import backend, paramfile

HERE = os.path.dirname(os.path.abspath(__file__))
EXAMPLE = os.path.join(HERE, "..", "..", "examples", "coldeporte")
SNOWPOINT = os.environ.get("SNOWPOINT", os.path.join(HERE, "..", "..", "build", "bin", "snowpoint"))


def test_a_run_in_this_process_is_the_programs_run(tmp_path):
    if not os.access(SNOWPOINT, os.X_OK):
        pytest.skip(f"snowpoint not built ({SNOWPOINT})")
    # Three days: a cold snowy one, then two warm sunny ones.
    lines = ["3 1 2006 0 1 0 0 0 -9999", "0 4 1"]
    for hour in range(72):
        cold = hour < 24
        sun = max(0.0, 1 - abs(hour % 24 + 0.5 - 12) / 6)
        lines.append(f"{-5 if cold else 8} {0.001 if cold and 6 <= hour < 18 else 0} 2 {0.9 if cold else 0.5} 8 "
                     f"{0 if cold else 2500 * sun:g} 0 0 {1000 if cold else 1150}")
    (tmp_path / "forcing.dat").write_text("\n".join(lines) + "\n")
    run = backend.PointRun(os.path.abspath(SNOWPOINT), str(tmp_path / "forcing.dat"),
                           os.path.join(os.path.abspath(EXAMPLE), "coef.dat"), 2,
                           paramfile.read_param(os.path.join(EXAMPLE, "param.dat")),
                           paramfile.read_site(os.path.join(EXAMPLE, "site.dat")))
    values = {"fsmelt": 0.7, "zo": 0.007, "qg": 5.0}
    (tmp_path / "a").mkdir()
    (tmp_path / "b").mkdir()
    inside = backend.run_point(run, values, str(tmp_path / "a"), dates=True)
    program = backend._run_process(run, values, str(tmp_path / "b"), True, None)
    # in this process no output is written; as a process, the model's output is there
    in_process = backend.in_process_model() is not None
    assert (tmp_path / "a" / backend.OUTPUT).exists() != in_process
    # the same numbers, to the last bit, whichever way the run was made
    assert np.array_equal(inside.swe, program.swe) and inside.mass_error == program.mass_error
    assert inside.swe.max() > 0.005
    assert np.abs(inside.dates - program.dates).max() < 1 / 3600
    with pytest.raises(backend.RunError, match="zoo: not a parameter or site variable"):
        backend.run_point(run, {"zoo": 1.0}, str(tmp_path / "a"))
