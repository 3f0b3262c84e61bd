#!/usr/bin/env bash
# snowplot_test.sh SNOWPLOT MAKE_TABLE: runs the plotting command on small
# synthetic tables and checks what a user would: the exit status, the message,
# and that every figure is a whole PNG image of the expected size.
# Exits 77 (skipped) when gnuplot is not installed.
set -uo pipefail
snowplot=$1
make_table=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# A whole PNG: the signature, an IHDR chunk of 1200 x 600 pixels first, and
# the IEND chunk last.
is_png() {
  local f=$1
  [ -s "$f" ] || return 1
  [ "$(head -c 8 "$f" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] || return 1
  [ "$(head -c 24 "$f" | tail -c 12 | od -An -tx1 | tr -d ' \n')" = 49484452000004b000000258 ] || return 1
  [ "$(tail -c 8 "$f" | od -An -tx1 | tr -d ' \n')" = 49454e44ae426082 ]
}

# expect_failure NAME MESSAGE COMMAND...: the command fails and says MESSAGE.
expect_failure() {
  local name=$1 message=$2
  shift 2
  local out status
  out=$("$@" 2>&1)
  status=$?
  [ $status -ne 0 ] || fail "$name: exit status 0"
  grep -qF -- "$message" <<<"$out" || fail "$name: no \"$message\" in: $out"
}

"$make_table" point 3 >"$work/point3.tab"
"$make_table" point 30 >"$work/point30.tab"
"$make_table" basin 30 >"$work/basin30.tab"
# The same without snow: the column LABEL set to 0 in every record.
without_snow() {
  awk -v label="$1" 'NR == 1 { for (i = 1; i <= NF; i++) if ($i == label) c = i; print; next }
                     NF > 0 { $c = 0 } { print }' "$2"
}
without_snow "SWE(m)" "$work/point3.tab" >"$work/bare-point.tab"
without_snow "W(m)" "$work/basin30.tab" >"$work/bare-basin.tab"

# Without gnuplot: how to get it, and no figures.
expect_failure "no gnuplot" "./setup" env GNUPLOT="$work/no/gnuplot" "$snowplot" "$work/point3.tab" "$work/none"
expect_failure "no gnuplot" "apt-get install gnuplot-nox" env GNUPLOT="$work/no/gnuplot" "$snowplot" "$work/point3.tab" "$work/none"
[ ! -e "$work/none" ] || fail "no gnuplot: the output folder was created"

if ! command -v "${GNUPLOT:-gnuplot}" >/dev/null 2>&1; then
  echo "gnuplot not found: ./setup installs it (gnuplot-nox); the figures are not drawn"
  exit 77
fi

# Every kind of table gives its figures: hourly values over three days, daily
# means over a month, and a run in which no snow lay.
while read -r table figures; do
  out="$work/fig-${table%.tab}"
  if ! "$snowplot" "$work/$table" "$out" >"$work/log" 2>&1; then
    fail "$table: $(cat "$work/log")"
    continue
  fi
  for f in $figures; do
    is_png "$out/$f.png" || fail "$table: $f.png is not a whole 1200 x 600 PNG"
    grep -qF "wrote $out/$f.png" "$work/log" || fail "$table: $f.png not reported"
  done
done <<'CASES'
point3.tab point-swe point-temperature point-energy
point30.tab point-swe point-temperature point-energy
basin30.tab basin-swe basin-snowcover
bare-point.tab point-swe point-temperature point-energy
bare-basin.tab basin-swe basin-snowcover
CASES

# Columns are found by their labels: the same table with its columns in the
# reverse order draws the very same figures.
awk '{ for (i = NF; i > 0; i--) printf "%s%s", $i, (i > 1 ? " " : ""); print "" }' \
  "$work/point30.tab" >"$work/reversed.tab"
if "$snowplot" "$work/reversed.tab" "$work/fig-reversed" >/dev/null 2>&1; then
  for f in point-swe point-temperature point-energy; do
    cmp -s "$work/fig-point30/$f.png" "$work/fig-reversed/$f.png" ||
      fail "reversed columns: $f.png differs from the table in its usual order"
  done
else
  fail "reversed columns: snowplot failed"
fi

# Observed water equivalent on the SWE figure: year month day first, kg/m2 in
# column 7 (or --obs-column), negative values missing. The SWE figure gains
# the points; the others stay the same.
printf '2010 12 1 0 0 0 0\n2010 12 2 0 0 0 -99\n\n2010 12 3 0 0 0 12.5\n' >"$work/obs.txt"
printf '2010 12 1 0\n2010 12 3 12.5\n' >"$work/obs4.txt"
if "$snowplot" --obs "$work/obs.txt" "$work/point3.tab" "$work/fig-obs" >"$work/log" 2>&1 &&
  "$snowplot" --obs-column 4 --obs "$work/obs4.txt" "$work/point3.tab" "$work/fig-obs4" >>"$work/log" 2>&1; then
  is_png "$work/fig-obs/point-swe.png" || fail "--obs: point-swe.png is not a whole 1200 x 600 PNG"
  ! cmp -s "$work/fig-obs/point-swe.png" "$work/fig-point3/point-swe.png" || fail "--obs: point-swe.png shows no observations"
  cmp -s "$work/fig-obs/point-swe.png" "$work/fig-obs4/point-swe.png" || fail "--obs-column 4: another figure than column 7"
  cmp -s "$work/fig-obs/point-temperature.png" "$work/fig-point3/point-temperature.png" ||
    fail "--obs: point-temperature.png changed"
else
  fail "--obs: $(cat "$work/log")"
fi
if "$snowplot" --obs "$work/obs.txt" "$work/basin30.tab" "$work/fig-basin-obs" >"$work/log" 2>&1; then
  ! cmp -s "$work/fig-basin-obs/basin-swe.png" "$work/fig-basin30/basin-swe.png" || fail "--obs: basin-swe.png shows no observations"
else
  fail "--obs on a basin table: $(cat "$work/log")"
fi
printf '2010 12 1 0 0 0 5\n2010 12 2 0 0\n' >"$work/obs-short.txt"
printf '2010 12 1 0 0 0 deep\n' >"$work/obs-word.txt"
printf '2010 Dec 1 0 0 0 5\n' >"$work/obs-month.txt"
printf '2010 12 1 0 0 0 -99\n' >"$work/obs-missing.txt"
printf '2010 12 1 0 0 0 5\n2010 13 1 0 0 0 5\n' >"$work/obs-month13.txt"
expect_failure "--obs short line" "obs-short.txt line 2: 5 columns, the water equivalent is column 7" \
  "$snowplot" --obs "$work/obs-short.txt" "$work/point3.tab" "$work/x"
expect_failure "--obs word" 'obs-word.txt line 1: column 7: expected a number, found "deep"' \
  "$snowplot" --obs "$work/obs-word.txt" "$work/point3.tab" "$work/x"
expect_failure "--obs month" 'obs-month.txt line 1: column 2: expected a year, month or day, found "Dec"' \
  "$snowplot" --obs "$work/obs-month.txt" "$work/point3.tab" "$work/x"
expect_failure "--obs month 13" 'obs-month13.txt line 2: "2010 13 1" is no date (year month day)' \
  "$snowplot" --obs "$work/obs-month13.txt" "$work/point3.tab" "$work/x"
expect_failure "--obs all missing" "obs-missing.txt: no observed water equivalent in column 7 (every value is missing)" \
  "$snowplot" --obs "$work/obs-missing.txt" "$work/point3.tab" "$work/x"
expect_failure "--obs absent" "absent.txt: cannot be read" "$snowplot" --obs "$work/absent.txt" "$work/point3.tab" "$work/x"
expect_failure "--obs-column" '--obs-column takes a column number of 4 or more (after year, month, day), found "2"' \
  "$snowplot" --obs "$work/obs.txt" --obs-column 2 "$work/point3.tab" "$work/x"
expect_failure "unknown option" "unknown option --observed" "$snowplot" --observed "$work/obs.txt" "$work/point3.tab" "$work/x"
[ ! -e "$work/x" ] || fail "--obs faults: the output folder was created"

# Tables it cannot draw.
head -1 "$work/point3.tab" >"$work/header-only.tab"
sed '1s/ Ts(C)//' "$work/point3.tab" >"$work/no-ts.tab"
printf 'a b c\n1 2 3 \n\n' >"$work/other.tab"
: >"$work/empty.tab"
expect_failure "header only" "header-only.tab: no records to plot" "$snowplot" "$work/header-only.tab" "$work/x"
expect_failure "missing column" 'no-ts.tab: no column "Ts(C)" in the header' "$snowplot" "$work/no-ts.tab" "$work/x"
expect_failure "other table" "other.tab: the header is neither a pointtable nor a basintable header" "$snowplot" "$work/other.tab" "$work/x"
expect_failure "empty file" "empty.tab: empty file, no header line" "$snowplot" "$work/empty.tab" "$work/x"
expect_failure "missing file" "absent.tab: cannot be read" "$snowplot" "$work/absent.tab" "$work/x"
expect_failure "a folder" "$work: cannot be read" "$snowplot" "$work" "$work/x"
expect_failure "one argument" "usage: snowplot [--obs FILE [--obs-column N]] TABLE OUTDIR" "$snowplot" "$work/point3.tab"

[ $failures -eq 0 ] && echo "snowplot: all cases pass"
exit $((failures > 0))
