"""The CMake step of pip install: configures the suite (its source is this
folder's parent), builds the extension snowsuite._model and the programs, and
puts the programs into the package (snowsuite/bin), where
snowsuite.programs finds them. Offline: nothing is downloaded. Uses up to
CMAKE_BUILD_PARALLEL_LEVEL (default 4) jobs."""

import os
import shutil
import subprocess
import sys
from pathlib import Path

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

HERE = Path(__file__).resolve().parent
SOURCE = HERE.parent
PROGRAMS = ("snowpoint", "snowbasin", "dtr", "pointtable", "basintable", "basinfulltable",
            "csv2forcing", "snow2nc")


def version():
    return (SOURCE / "VERSION").read_text(encoding="utf-8").splitlines()[0].strip()


class CMakeExtension(Extension):
    def __init__(self, name):
        super().__init__(name, sources=[])


class CMakeBuild(build_ext):
    def build_extension(self, ext):
        build = Path(self.build_temp).resolve() / "cmake"
        jobs = os.environ.get("CMAKE_BUILD_PARALLEL_LEVEL", "4")
        subprocess.run(["cmake", "-S", str(SOURCE), "-B", str(build), "-DCMAKE_BUILD_TYPE=Release",
                        "-DSNOW_BUILD_TESTS=OFF", "-DSNOW_BUILD_BENCH=OFF",
                        f"-DPython3_EXECUTABLE={sys.executable}"], check=True)
        subprocess.run(["cmake", "--build", str(build), "-j", jobs], check=True)
        built = sorted((build / "python" / "snowsuite").glob("_model*.so"))
        if not built:
            sys.exit("snowsuite: the extension was not built (see the configure output above: "
                     "pybind11-dev and python3-dev are needed)")
        target = Path(self.get_ext_fullpath(ext.name))
        target.parent.mkdir(parents=True, exist_ok=True)
        shutil.copy2(built[0], target)
        package = target.parent
        (package / "bin").mkdir(exist_ok=True)
        for name in PROGRAMS:
            program = build / "bin" / name
            if program.exists():
                shutil.copy2(program, package / "bin" / name)
        (package / "_install.py").write_text(
            "# Written by pip install: the programs of this copy, relative to the package.\n"
            'BINDIR = "bin"\n', encoding="utf-8")
        (package / "_version.py").write_text(f'__version__ = "{version()}"\n', encoding="utf-8")


setup(version=version(), ext_modules=[CMakeExtension("snowsuite._model")],
      cmdclass={"build_ext": CMakeBuild}, zip_safe=False)
