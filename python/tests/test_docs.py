"""The example season of docs/library.md and docs/python.md: each page's
Python runs on the point example and prints what the page says it prints,
so that the pages cannot drift from the model."""

import os
import re
import shutil
import subprocess
import sys

import pytest

from snowsuite import model

if not getattr(model._model, "has_model", False):
    pytest.skip("the extension snowsuite._model with the model library is not built "
                "(pybind11-dev, python3-dev)", allow_module_level=True)

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.abspath(os.path.join(HERE, "..", ".."))


def example_and_output(page, start):
    """The indented code block of a page that begins with `start` and is
    followed by a line "prints", and the indented block after that line."""
    with open(os.path.join(SOURCE, "docs", page), encoding="utf-8") as f:
        text = f.read()
    found = re.findall(r"\n\n((?:    .*\n|\n(?=    ))+)\nprints\n\n((?:    .*\n)+)", text)
    for code, printed in found:
        if code.startswith("    " + start):
            unindent = lambda block: "\n".join(line[4:] for line in block.strip("\n").splitlines())
            return unindent(code), unindent(printed)
    raise AssertionError(f"{page}: no example starting {start!r} followed by what it prints")


@pytest.fixture(scope="module")
def point_example(tmp_path_factory):
    generator = os.environ.get("MAKE_POINT_FORCING", os.path.join(SOURCE, "build", "bin",
                                                                  "make_point_forcing"))
    if not os.access(generator, os.X_OK):
        pytest.skip("make_point_forcing is not built: set MAKE_POINT_FORCING")
    folder = tmp_path_factory.mktemp("point")
    for name in ("master.txt", "param.dat", "site.dat", "coef.dat"):
        shutil.copy(os.path.join(SOURCE, "examples", "point", name), folder)
    (folder / "out").mkdir()
    subprocess.run([generator, "out/forcing.dat"], cwd=folder, check=True, stdout=subprocess.DEVNULL)
    return folder


@pytest.mark.parametrize("page", ["library.md", "python.md"])
def test_the_pages_example_season_prints_what_the_page_says(point_example, page):
    code, printed = example_and_output(page, "import snowsuite\n")
    done = subprocess.run([sys.executable, "-c", code], cwd=point_example, capture_output=True,
                          text=True, env={**os.environ, "PYTHONPATH": os.pathsep.join(sys.path)})
    assert done.returncode == 0, done.stderr
    assert done.stdout.strip("\n") == printed
