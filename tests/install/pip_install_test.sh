#!/usr/bin/env bash
# pip_install_test.sh SOURCE MAKE_POINT_FORCING: the Python package as a user installs it with
# pip: a virtual environment of Debian's Python that sees its numpy and
# pandas, pip install --no-build-isolation of SOURCE/python (the suite built
# with CMake, offline), then the package used from another folder: its
# version, its extension, the programs it brought, the example's season
# in-process and the snowsuite command. Skipped (77) without python3-venv.
set -uo pipefail
source=$1
generator=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

if ! /usr/bin/python3 -m venv --system-site-packages "$work/venv" > "$work/venv.log" 2>&1; then
  cat "$work/venv.log"
  echo "skipped: no virtual environments for /usr/bin/python3: ./setup installs python3-venv"
  exit 77
fi
venv=$work/venv
if ! (cd "$work" && CMAKE_BUILD_PARALLEL_LEVEL=4 "$venv/bin/pip" install --no-build-isolation \
        --no-index "$source/python") > "$work/pip.log" 2>&1; then
  tail -n 40 "$work/pip.log"
  echo "FAIL: pip install --no-build-isolation $source/python"
  exit 1
fi

version=$(head -n 1 "$source/VERSION")
mkdir -p "$work/user"
cp "$source"/examples/point/{master.txt,param.dat,site.dat,coef.dat} "$work/user/"
mkdir -p "$work/user/out"
cd "$work/user" || exit 1
py() { env -i HOME="$work/user" PATH=/usr/bin:/bin "$venv/bin/python" "$@"; }
[ "$(py -c 'import snowsuite; print(snowsuite.__version__)')" = "$version" ] ||
  fail "snowsuite.__version__ is not $version"
found=$(py -c "from snowsuite import programs; print(programs.find('snowpoint'))")
case $found in
  "$venv"/*) ;;
  *) fail "the pip-installed package finds snowpoint at \"$found\", not in its own copy" ;;
esac
"$found" --version | grep -qx "snowpoint $version" || fail "its snowpoint is not of version $version"
"$generator" out/forcing.dat > /dev/null || fail "$generator: no forcing for the example"
peak=$(py -c "import snowsuite
r = snowsuite.run(snowsuite.Settings.from_master('master.txt'))
print(f\"{r.output['SWE'].max():.3f} {r.output['SWE'].idxmax()}\")") ||
  fail "the pip-installed package does not run the example in-process"
[ "${peak:-}" = "0.553 2011-04-17 09:00:00" ] || fail "its run of the example peaks at \"${peak:-}\""
env -i PATH=/usr/bin:/bin "$venv/bin/snowsuite" --version | grep -qx "snowsuite $version" ||
  fail "the snowsuite command of the virtual environment"

[ $failures -eq 0 ] || exit 1
echo "pip install --no-build-isolation ./python: the package, its extension and programs work"
