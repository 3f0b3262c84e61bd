#!/bin/bash
# A program that meets the file-size limit of its process (ulimit -f) is not
# killed by SIGXFSZ without a word: the failed write is reported as a full
# disk is, naming the file, with exit status 1, and no temporary file is left.
#   file_size_limit_test.sh BIN_DIR SOURCE_DIR
set -u
bin=$1
src=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# Inputs: a month of the point example, its output, a station CSV, a basin run.
cp "$src"/examples/point/{param.dat,site.dat,coef.dat} .
"$bin"/make_point_forcing forcing.dat 30 > /dev/null || exit 1
printf 'forcing.dat\npoint.out\nparam.dat\nsite.dat\ncoef.dat\n0\n' > master.txt
"$bin"/snowpoint master.txt > /dev/null || exit 1
cp "$src"/csv2forcing/example/station.csv .
mkdir basin
cp "$src"/examples/basin/{param.dat,site.dat,coef.dat,curve.dat} basin/
(cd basin && "$bin"/make_basin_forcing forcing.dat 30 > /dev/null) || exit 1
printf 'forcing.dat\nbasin.main\nbasin.detail\nparam.dat\nsite.dat\ncoef.dat\ncurve.dat\n0\n1\n1\n1\n0\n' \
  > basin/master.txt
mkdir limited

# program | arguments (run in limited/) | standard input | the file named in the message
cases=(
  "csv2forcing|../station.csv forcing.dat|/dev/null|forcing.dat"
  "snowpoint|../limited.txt|/dev/null|point.out"
  "snowbasin|master.txt|/dev/null|basin.main"
  "pointtable|../point.out point.table|/dev/null|point.table"
  "dtr||../forcing.dat|standard output"
  "snow2nc|point ../point.out point.nc|/dev/null|point.nc"
)
printf "'../forcing.dat'\npoint.out\n'../param.dat'\n'../site.dat'\n'../coef.dat'\n0\n" > limited.txt
for c in "${cases[@]}"; do
  IFS='|' read -r program args input file <<< "$c"
  dir=limited
  [ "$program" = snowbasin ] && dir=basin
  [ -x "$bin/$program" ] || { echo "skip: $program is not built"; continue; }
  before=$(ls -A "$dir")
  # 2 blocks: every one of these outputs is larger.
  (cd "$dir" && ulimit -f 2 && exec "$bin/$program" $args > ../out.txt 2> ../err.txt < "$input")
  status=$?
  err=$(cat err.txt)
  case "$err" in
    *"$program: $file"*"File too large"*) ;;
    *) fail "$program: the message does not name $file and the reason: $err" ;;
  esac
  [ $status -ne 1 ] && fail "$program: exit status $status, not 1"
  [ $status -eq 153 ] && fail "$program: killed by SIGXFSZ"
  # What a program writes in place may stay, cut at its last whole record;
  # what it writes through a temporary file (csv2forcing, snow2nc) may not.
  left=$(comm -13 <(echo "$before" | sort) <(ls -A "$dir" | sort) | grep -v -x -e point.out \
         -e point.table -e basin.main -e basin.detail -e dtr.out)
  if [ "$program" = csv2forcing ] && [ -e limited/forcing.dat ]; then
    fail "csv2forcing: left a partial forcing.dat"
  fi
  [ -n "$left" ] && fail "$program: left $left"
  rm -f limited/point.out limited/point.table limited/point.nc limited/dtr.out basin/basin.main \
        basin/basin.detail limited/forcing.dat
done
[ $failures -eq 0 ] && echo "all programs report the file-size limit"
exit $((failures > 0))
