#!/usr/bin/env bash
# run_pytest_test.sh: run-pytest's exit status, as ctest reads it: 0 when
# every test passed, 77 (skipped) when a test was skipped, alone or with a
# whole file, 1 when a test failed, skipped ones beside it or not.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

cat > "$work/test_passes.py" << 'PY'
def test_passes():
    pass
PY
cat > "$work/test_skips_one.py" << 'PY'
import pytest

def test_passes():
    pass

def test_skips():
    pytest.skip("a module is not installed")
PY
cat > "$work/test_skips_all.py" << 'PY'
import pytest

pytest.importorskip("snowsuite_no_such_module", reason="a module is not installed")

def test_passes():
    pass
PY
cat > "$work/test_fails.py" << 'PY'
import pytest

def test_fails():
    assert False

def test_skips():
    pytest.skip("a module is not installed")
PY

out=$("$here/../run-pytest" "$work/test_passes.py" 2>&1)
status=$?
if [ $status -eq 77 ] && grep -q "no Python 3 with pytest" <<< "$out"; then
  echo "$out"
  exit 77
fi
for case in "test_passes.py 0" "test_skips_one.py 77" "test_skips_all.py 77" "test_fails.py 1"; do
  read -r file want <<< "$case"
  "$here/../run-pytest" "$work/$file" > "$work/out.txt" 2>&1
  got=$?
  if [ $got -ne "$want" ]; then
    echo "FAIL: $file: run-pytest exits $got, not $want:"
    cat "$work/out.txt"
    failures=$((failures + 1))
  fi
done
[ $failures -eq 0 ] || exit 1
echo "run-pytest: 0 for passed, 77 for skipped (in part or whole), 1 for failed"
