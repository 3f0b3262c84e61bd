#!/usr/bin/env bash
# ensemble_test.sh SNOWPOINT POINTTABLE: runs the ensemble recipe's job list
# (ENGINE=parallel: make-runs, GNU parallel, collect) with N = 3 on a two-day
# forcing and checks the CSV a user would read, and one job run again as a
# Slurm array task would run it. Exits 77 (skipped) without GNU parallel or
# the programs. The Dask path is python/tests/test_ensemble.py.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
ensemble=$(cd "$here/.." && pwd)
snowpoint=$1
pointtable=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

if ! command -v parallel >/dev/null 2>&1; then
  echo "GNU parallel not found: ./setup installs it (parallel); the ensemble is not run"
  exit 77
fi
if [ ! -x "$snowpoint" ] || [ ! -x "$pointtable" ]; then
  echo "snowpoint or pointtable is not built: skipping the ensemble"
  exit 77
fi

# Two days from 15 January 2011, 0 h, on bare ground: ten hours of snow at
# -10 C (1 mm/hr, all snow whatever the thresholds), then warm dry air, +8 C
# at 50 % humidity (vapour pressure 536 Pa, below the 611 Pa over melting
# snow), so that the pack only loses mass after the snowfall: its peak is the
# end of the tenth step, 0.01 m x df, bar the little that sublimates while
# it snows, and it melts out within the warm spell.
{
  echo "1 15 2011 0 1 0 0 0 -9999   month day year hour dt U W tausn ts0"
  echo "0 4 1   nskip condmethod iqgopt"
  for _ in $(seq 1 10); do echo "-10 0.001 2 0.9 8 0 0 2 0"; done
  for _ in $(seq 11 48); do echo "8 0 4 0.5 8 0 0 2 0"; done
} >"$work/forcing.dat"

ENGINE=parallel KEEP=all SNOWPOINT=$snowpoint POINTTABLE=$pointtable FORCING=$work/forcing.dat \
  "$ensemble/run" 3 "$work/out" >"$work/log" 2>&1 || fail "run 3: $(cat "$work/log")"
csv=$work/out/ensemble.csv

[ "$(head -1 "$csv")" = "run,df,train,tsnow,ksat,fsmelt,peak_swe_m,peak_date,meltout_date,mass_balance_error_m" ] ||
  fail "header: $(head -1 "$csv")"
[ "$(wc -l <"$csv")" -eq 4 ] || fail "expected 3 runs, found $(($(wc -l <"$csv") - 1))"

# The varied values are the Halton points 1..3 in bases 2, 3, 5, 7 and 11 over
# the ranges of ./ranges, to four digits: df 0.8 + 0.4 u; train 2 + 2 u;
# tsnow -2 + 2 u; ksat 10 x 4^u (log scale over 10..40); fsmelt u.
#   run 1: u = 1/2, 1/3, 1/5, 1/7, 1/11 -> 1, 2.667, -1.6, 12.19, 0.09091
#   run 2: u = 1/4, 2/3, 2/5, 2/7, 2/11 -> 0.9, 3.333, -1.2, 14.86, 0.1818
#   run 3: u = 3/4, 1/9, 3/5, 3/7, 3/11 -> 1.1, 2.222, -0.8, 18.11, 0.2727
while IFS=, read -r id params; do
  row=$(grep "^$id," "$csv") || { fail "$id: no row"; continue; }
  [ "$(cut -d, -f2-6 <<<"$row")" = "$params" ] || fail "$id: parameters $(cut -d, -f2-6 <<<"$row"), expected $params"
done <<'CASES'
run-0001,1,2.667,-1.6,12.19,0.09091
run-0002,0.9,3.333,-1.2,14.86,0.1818
run-0003,1.1,2.222,-0.8,18.11,0.2727
CASES

# The run's own input files carry its values (run 2: train, tsnow, ksat and
# fsmelt are parameters 1, 2, 10 and 22; df is site variable 2).
read -r -a p <"$work/out/runs/run-0002/param.dat"
[ "${p[0]} ${p[1]} ${p[9]} ${p[21]}" = "3.333 -1.2 14.86 0.1818" ] || fail "run-0002/param.dat: ${p[*]}"
read -r -a s <"$work/out/runs/run-0002/site.dat"
[ "${s[1]}" = 0.9 ] || fail "run-0002/site.dat: df ${s[1]}"

# Outcomes against the forcing's design: peak 0.01 m x df within 3 %, at the
# end of the tenth hour; melt-out later, within the two days; a mass balance
# error of rounding size.
tail -n +2 "$csv" | while IFS=, read -r id df _ _ _ _ peak peakdate meltout error; do
  awk -v peak="$peak" -v df="$df" 'BEGIN { exit !(peak > 0.0097 * df && peak < 0.0103 * df) }' ||
    echo "FAIL: $id: peak SWE $peak, expected about $(awk -v df="$df" 'BEGIN { print 0.01 * df }') m"
  [ "$peakdate" = "2011-01-15 10:00" ] || echo "FAIL: $id: peak date $peakdate"
  [[ "$meltout" > "2011-01-15 10:00" && ! "$meltout" > "2011-01-17 00:00" ]] ||
    echo "FAIL: $id: melt-out date \"$meltout\""
  awk -v e="$error" 'BEGIN { exit !(e > -1e-5 && e < 1e-5) }' || echo "FAIL: $id: mass balance error $error"
done >"$work/outcomes"
if [ -s "$work/outcomes" ]; then
  cat "$work/outcomes"
  failures=$((failures + $(wc -l <"$work/outcomes")))
fi

# Any run can be drawn: its table is what pointtable writes (when gnuplot is
# there; plot/ tests the figures themselves).
if command -v gnuplot >/dev/null 2>&1; then
  "$ensemble/../../plot/snowplot" "$work/out/runs/run-0001/point.table" "$work/figures" >"$work/log" 2>&1 ||
    fail "snowplot on run-0001: $(cat "$work/log")"
  for f in point-swe point-temperature point-energy; do
    [ -s "$work/figures/$f.png" ] || fail "snowplot on run-0001: no $f.png"
  done
fi

# The same job list runs as a Slurm array: task 2 redoes run 2 alone.
summary=$work/out/runs/run-0002/summary.csv
want=$(cat "$summary")
rm -f "$summary"
SLURM_ARRAY_TASK_ID=2 bash "$ensemble/slurm-job" "$work/out/jobs.txt" >/dev/null 2>&1 || fail "slurm task 2 failed"
[ "$(cat "$summary" 2>/dev/null)" = "$want" ] || fail "slurm task 2: summary \"$(cat "$summary" 2>/dev/null)\", expected \"$want\""

# A run that fails keeps its row, empty, and the exit status says so.
echo "not a number" >"$work/out/runs/run-0003/param.dat"
SNOWPOINT=$snowpoint POINTTABLE=$pointtable FORCING=$work/forcing.dat \
  bash -c "parallel <'$work/out/jobs.txt' >/dev/null 2>&1; '$ensemble/collect' '$work/out'" >"$work/log" 2>&1 &&
  fail "collect after a failed run: exit status 0"
grep -q "collect: 1 run(s) without results: run-0003" "$work/log" || fail "collect: $(cat "$work/log")"
[ "$(grep '^run-0003,' "$csv" | cut -d, -f7-)" = ",,," ] || fail "failed run's row: $(grep '^run-0003,' "$csv")"

[ $failures -eq 0 ] && echo "ensemble: all cases pass"
exit $((failures > 0))
