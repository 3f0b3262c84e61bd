#!/usr/bin/env bash
# install_test.sh BUILD: installs the build into a temporary prefix and checks
# the installed copy as a user of it would, from a folder of their own and
# with nothing of the source tree or the build on the way: every program's
# --help names its installed page, every link of the installed pages works,
# the installed example runs and writes in the user's folder, and the
# installed Python package loads its output.
set -uo pipefail
build=$1
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

cmake --install "$build" --prefix "$prefix" > "$work/install.log" || {
  cat "$work/install.log"
  echo "FAIL: cmake --install"
  exit 1
}
docs=$prefix/share/doc/snowsuite

# --help names the installed page, which is there.
for p in snowpoint snowbasin dtr pointtable basintable basinfulltable csv2forcing snow2nc; do
  [ -x "$prefix/bin/$p" ] || { [ $p = snow2nc ] && continue; fail "$p is not installed"; continue; }
  page=$("$prefix/bin/$p" --help | sed -n 's/^documentation: //p')
  [ "$page" = "$docs/docs/$p.md" ] || fail "$p --help names \"$page\", not $docs/docs/$p.md"
  [ -f "$page" ] || fail "$p: its page $page is not installed"
  v=$("$prefix/bin/$p" --version)
  [ "$v" = "$p $(head -n 1 "$here/../../VERSION")" ] || fail "$p --version says \"$v\", not the suite's version"
done
[ -x "$prefix/bin/snowplot" ] || fail "snowplot is not installed"
v=$("$prefix/bin/snowplot" --version)
[ "$v" = "snowplot $(head -n 1 "$here/../../VERSION")" ] || fail "snowplot --version says \"$v\", not the suite's version"

# The links between README.md, docs/ and the examples' pages.
python=""
for p in /usr/bin/python3 python3; do command -v "$p" > /dev/null 2>&1 && python=$p && break; done
if [ -n "$python" ]; then
  "$python" "$here/check_links.py" "$docs" || fail "broken links in the installed pages"
else
  echo "no Python 3 found: the links of the installed pages are not checked"
fi

# The installed model library, found by a user's CMake project: a day of
# cold weather in memory keeps its snow.
if command -v cmake > /dev/null 2>&1; then
  cmake -S "$here/consumer" -B "$work/consumer" -DCMAKE_PREFIX_PATH="$prefix" \
    > "$work/consumer.log" 2>&1 && cmake --build "$work/consumer" >> "$work/consumer.log" 2>&1 ||
    fail "a project using find_package(snowsuite) does not build: $(tail -20 "$work/consumer.log")"
  got=$("$work/consumer/consumer" 2>&1)
  [ "$got" = "24 steps, W > 0" ] || fail "the installed library's run gave: $got"
fi

# The installed point example, run from another folder with only the
# system's programs on the PATH: the season documented in its README.
mkdir -p "$work/user"
cd "$work/user" || exit 1
out=$(env -i HOME="$work/user" PATH=/usr/bin:/bin "$docs/examples/point/run" 2>&1) || fail "the installed example failed: $out"
grep -qF "peak SWE:   0.553 m on 2011-04-17 09:00" <<< "$out" || fail "no documented peak SWE in: $out"
grep -qF "melt-out:   2011-05-19 14:00" <<< "$out" || fail "no documented melt-out in: $out"
for f in master.txt out/forcing.dat out/point.out out/point.table out/console.txt; do
  [ -s "point-example/$f" ] || fail "the example did not write point-example/$f"
done
if command -v gnuplot > /dev/null 2>&1; then
  [ -s point-example/out/figures/point-swe.png ] || fail "the installed snowplot drew no figure: $out"
else
  echo "gnuplot not found: the installed snowplot is not tried (./setup installs gnuplot-nox)"
fi
[ ! -e "$docs/examples/point/out" ] || fail "the example wrote into the installed copy"

# The installed Python package: where Debian's Python finds it under the
# prefix, with the suite's version, the installed programs and its extension
# when the build made one; it reads the example's output.
if [ -x /usr/bin/python3 ] && /usr/bin/python3 -c "import pandas" 2> /dev/null; then
  site=$(cd "$prefix" && ls -d lib/python3*/dist-packages 2> /dev/null | head -n 1)
  [ -f "$prefix/$site/snowsuite/__init__.py" ] || fail "the Python package is not installed in $prefix/lib/python3.X/dist-packages"
  py() { env -i HOME="$work/user" PATH=/usr/bin:/bin PYTHONPATH="$prefix/$site" /usr/bin/python3 "$@"; }
  steps=$(py -c "from snowsuite import io; print(len(io.load('point-example/out/point.out')))") ||
    fail "the installed Python package does not load the output"
  [ "${steps:-}" = 6552 ] || fail "the installed Python package read ${steps:-no} steps, not 6552"
  version=$(py -c "import snowsuite; print(snowsuite.__version__)")
  [ "$version" = "$(head -n 1 "$here/../../VERSION")" ] || fail "snowsuite.__version__ is \"$version\""
  found=$(py -c "from snowsuite import programs; print(programs.find('snowpoint'))")
  [ "$found" = "$prefix/bin/snowpoint" ] || fail "the installed package finds snowpoint at \"$found\", not $prefix/bin/snowpoint"
  py -m snowsuite.calibrate --help > /dev/null || fail "python3 -m snowsuite.calibrate does not start"
  py -m snowsuite --version | grep -qx "snowsuite $version" || fail "python3 -m snowsuite --version"
  if ls "$build"/python/snowsuite/_model*.so > /dev/null 2>&1; then
    # The example's season in-process through the installed package.
    peak=$(cd point-example && py -c "import snowsuite
r = snowsuite.run(snowsuite.Settings.from_master('master.txt'))
print(f\"{r.output['SWE'].max():.3f} {r.output['SWE'].idxmax()}\")") ||
      fail "the installed package does not run the example in-process"
    [ "${peak:-}" = "0.553 2011-04-17 09:00:00" ] || fail "the installed package's run peaks at \"${peak:-}\""
  fi
else
  echo "no Python with pandas found: the installed Python package is not tried (./setup installs python3-pandas)"
fi

# The installed Col de Porte example: its data folder, csv2forcing and the
# installed Python package's skill scores.
if [ -x /usr/bin/python3 ] && /usr/bin/python3 -c "import numpy, pandas" 2> /dev/null; then
  out=$(env -i HOME="$work/user" PATH=/usr/bin:/bin "$docs/examples/coldeporte/run" 2>&1) ||
    fail "the installed Col de Porte example failed: $out"
  grep -q "^melt-out: " <<< "$out" || fail "no skill scores from the installed Col de Porte example: $out"
  [ -s coldeporte-example/out/point.table ] || fail "the Col de Porte example wrote no table"
  [ ! -e "$docs/examples/coldeporte/out" ] || fail "the Col de Porte example wrote into the installed copy"
else
  echo "no Python with numpy and pandas found: the installed Col de Porte example is not tried (./setup installs them)"
fi

[ $failures -eq 0 ] || exit 1
echo "installed copy in $prefix: programs, pages, links, example and Python package work"
