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
# A row cut short, a word or NaN where a number belongs: named at its line,
# not drawn as zeros.
awk 'NR == 3 { NF = 10 } { print }' "$work/point3.tab" >"$work/short.tab"
awk 'NR == 4 { $7 = "warm" } { print }' "$work/point3.tab" >"$work/word.tab"
awk 'NR == 5 { $15 = "nan" } { print }' "$work/point3.tab" >"$work/nan.tab"
expect_failure "short row" "short.tab line 3: 10 columns, the header names 36" "$snowplot" "$work/short.tab" "$work/x"
expect_failure "word" 'word.tab line 4: column 7: expected a number, found "warm"' "$snowplot" "$work/word.tab" "$work/x"
expect_failure "NaN" 'nan.tab line 5: column 15: expected a number, found "nan"' "$snowplot" "$work/nan.tab" "$work/x"
expect_failure "missing column" 'no-ts.tab: no column "Ts(C)" in the header' "$snowplot" "$work/no-ts.tab" "$work/x"
expect_failure "other table" "other.tab: the header is neither a pointtable nor a basintable header" "$snowplot" "$work/other.tab" "$work/x"
expect_failure "empty file" "empty.tab: empty file, no header line" "$snowplot" "$work/empty.tab" "$work/x"
expect_failure "missing file" "absent.tab: cannot be read" "$snowplot" "$work/absent.tab" "$work/x"
expect_failure "a folder" "$work: cannot be read" "$snowplot" "$work" "$work/x"
expect_failure "one argument" "usage: snowplot [--obs FILE [--obs-column N]] [--from DATE] [--to DATE] [--flux-unit W/m2|kJ/m2/hr] TABLE OUTDIR" "$snowplot" "$work/point3.tab"

# --help and --version answer at once, with the page and the suite's version.
"$snowplot" --help >"$work/help" 2>&1 || fail "--help: exit status $?"
grep -qF "usage: snowplot" "$work/help" || fail "--help: no usage line: $(cat "$work/help")"
grep -q "documentation: .*plots.md" "$work/help" || fail "--help: no documentation page: $(cat "$work/help")"
version=$(tr -d ' \n' <"$(dirname "$snowplot")/../VERSION")
[ "$("$snowplot" --version)" = "snowplot $version" ] || fail "--version: $("$snowplot" --version 2>&1)"

# The series drawn, from a table of two days worked by hand: a net radiation
# of 360 kJ/m2/hr (100 W/m2) at every step, snow only on the last two steps
# of the second day (hour 23 and midnight), a precipitation that adds 1 mm a
# step, the air temperature equal to the hour.
series_table() {
  "$make_table" point 0
  awk -v header="$("$make_table" point 0)" 'BEGIN {
    n = split(header, label, " ")
    for (i = 1; i <= 48; i++) {
      d = 1 + int(i / 24); h = i % 24
      for (c = 1; c <= n; c++) {
        l = label[c]; v = 0
        if (l == "Year") v = 2010; else if (l == "Month") v = 12; else if (l == "Day") v = d; else if (l == "Hour") v = h
        else if (l == "Ta(C)") v = h
        else if (l == "NetRad(kJ/m2/hr)" || l == "Q(kJ/m2/hr)") v = 360
        else if (l == "SWE(m)") v = (i >= 47) ? 0.1 : 0
        else if (l == "CumP(m)") v = i * 0.001
        printf "%s%s", v, (c < n ? " " : "\n")
      }
    }
  }'
}
series_table >"$work/series.tab"
series() {
  local out=$1
  shift
  rm -rf "$out" && mkdir -p "$out"
  awk -v kind=point -v cols="year=1 month=2 day=3 hour=4 swe=15 cump=29 cmelt=31 ta=7 ts=28 tave=27 netrad=32 qh=20 qe=21 q=25" \
    -v fluxscale=0.27777777777777778 -v out="$out" "$@" -f "$(dirname "$snowplot")/series.awk" "$work/series.tab"
}
# The labels' columns in that header, as snowplot finds them.
read -r -a labels <<<"$("$make_table" point 0)"
for want in 1:Year 15:"SWE(m)" 29:"CumP(m)" 32:"NetRad(kJ/m2/hr)" 25:"Q(kJ/m2/hr)" 7:"Ta(C)"; do
  [ "${labels[$((${want%%:*} - 1))]}" = "${want#*:}" ] || fail "series fixture: column ${want%%:*} is not ${want#*:}"
done
series "$work/series"
# Day 2 (1 December 0 h is day 1's midnight step): steps ending at 1 ... 24 h.
# Net radiation into the snow: 2 steps of 100 W/m2 over the day's 24 steps,
# 8.333 W/m2, not the 100 W/m2 of the two snow steps alone; day 1 had no snow.
# Air temperature of day 2: the hours 1 ... 23 and 0, 276 / 24 = 11.5.
awk 'NR == 2 { if ($8 < 8.3333 || $8 > 8.3334) { print "day 2 net radiation " $8; exit 1 }
               if ($5 != 11.5) { print "day 2 air temperature " $5; exit 1 } }
     NR == 1 { if ($8 != "NaN") { print "day 1 net radiation " $8; exit 1 } }' "$work/series/days.dat" ||
  fail "daily means: $(awk 'NR <= 2' "$work/series/days.dat")"
# Steps are drawn in W/m2: 360 kJ/m2/hr is 100 W/m2.
awk 'NR == 1 && ($8 < 99.9999 || $8 > 100.0001) { exit 1 }' "$work/series/steps.dat" ||
  fail "W/m2: the first step's net radiation is $(awk 'NR == 1 { print $8 }' "$work/series/steps.dat")"
# A period: 2 December 12:00 to the end of the day holds 13 steps (12 h ...
# midnight), and the precipitation is counted from its start: the first step
# drawn (step 36, 12 h) has 1 mm.
series "$work/period" -v from=2010-12-02T12:00 -v to=2010-12-02
grep -q "records = 13;" "$work/period/summary.gp" || fail "--from/--to: $(cat "$work/period/summary.gp")"
awk 'NR == 1 && ($3 < 0.00099 || $3 > 0.00101) { exit 1 }' "$work/period/steps.dat" ||
  fail "--from: cumulative precipitation $(awk 'NR == 1 { print $3 }' "$work/period/steps.dat")"
# A whole day: 2 December holds 24 steps (1 h ... the midnight after it), not
# the step ending at its first midnight, which belongs to 1 December.
series "$work/day1" -v from=2010-12-02 -v to=2010-12-02
grep -q "records = 24;" "$work/day1/summary.gp" || fail "--from/--to one day: $(cat "$work/day1/summary.gp")"

# The --csv form of a table draws the very same figures.
awk 'NR == 1 { printf "time"; for (i = 1; i <= NF; i++) printf ",%s", $i; print ""; next }
     NF > 0 { printf "%04d-%02d-%02dT%02d:00:00", $1, $2, $3, $4; for (i = 1; i <= NF; i++) printf ",%s", $i; print "" }' \
  "$work/point30.tab" >"$work/point30.csv"
if "$snowplot" "$work/point30.csv" "$work/fig-csv" >/dev/null 2>&1; then
  for f in point-swe point-temperature point-energy; do
    cmp -s "$work/fig-point30/$f.png" "$work/fig-csv/$f.png" || fail "--csv table: $f.png differs from the plain table's"
  done
else
  fail "--csv table: snowplot failed"
fi
# Fluxes in the model's unit on request: another energy figure, the same others.
if "$snowplot" --flux-unit kJ/m2/hr "$work/point30.tab" "$work/fig-kj" >/dev/null 2>&1; then
  ! cmp -s "$work/fig-point30/point-energy.png" "$work/fig-kj/point-energy.png" || fail "--flux-unit: the same energy figure"
  cmp -s "$work/fig-point30/point-swe.png" "$work/fig-kj/point-swe.png" || fail "--flux-unit: the SWE figure changed"
else
  fail "--flux-unit kJ/m2/hr: snowplot failed"
fi
expect_failure "--flux-unit" '--flux-unit is W/m2 or kJ/m2/hr, found "W"' "$snowplot" --flux-unit W "$work/point3.tab" "$work/x"
expect_failure "--from form" '--from takes a date YYYY-MM-DD or a date and time YYYY-MM-DDTHH:MM, found "1/12/2010"' \
  "$snowplot" --from 1/12/2010 "$work/point3.tab" "$work/x"
expect_failure "--from after --to" "--from 2010-12-03 comes after --to 2010-12-02" \
  "$snowplot" --from 2010-12-03 --to 2010-12-02 "$work/point3.tab" "$work/x"
expect_failure "empty period" "point3.tab: no records to plot from 2011-01-01 to the end" \
  "$snowplot" --from 2011-01-01 "$work/point3.tab" "$work/x"
[ ! -e "$work/x" ] || fail "period faults: the output folder was created"

[ $failures -eq 0 ] && echo "snowplot: all cases pass"
exit $((failures > 0))
