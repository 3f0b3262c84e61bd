# series.awk: turns a point or basin table (blank-separated, or the CSV form
# of the converters' --csv option) into the series that snowplot's figures
# draw, so that gnuplot only draws and never averages.
#
# Variables set by snowplot (awk -v):
#   kind     point or basin
#   cols     "name=column name=column ...": the column of the time stamp
#            (year month day hour) and of each quantity drawn, found from the
#            header's labels (point: swe cump cmelt ta ts tave netrad qh qe q;
#            basin: swe cump cswi afrac)
#   from, to the period drawn, as "YYYY-MM-DD" or "YYYY-MM-DDTHH:MM[:SS]"
#            (empty: from the first or to the last record)
#   fluxscale the factor from kJ/m2/hr to the unit drawn (1/3.6 for W/m2)
#   number   the regular expression of a number in the table
#   out      the folder that receives steps.dat, days.dat and summary.gp
#
# steps.dat: one line per step, its time (seconds since 1970-01-01, the end of
# the step) and the quantities in the order of `cols`; cumulative quantities
# are counted from the start of the period.
# days.dat: one line per day, at noon: the daily means. A step ending at
# midnight belongs to the day it ends. Temperatures of the snow are averaged
# over the steps on which snow lay. A flux into the snow is the day's mean
# with the steps without snow counted as no flux: a day on which the snow
# lies for its last two hours shows a tenth of those hours' flux, not the
# midday flux of the two hours (which would stand out as a spike on the last
# day of snow). The same fluxes at the ground (columns after those into the
# snow) are plain means over every step, for a run in which no snow lay.
# summary.gp: gnuplot statements: first, last, records, snow.

function days_from_civil(y, m, d,    era, yoe, mp, doy, doe) {
  y -= (m <= 2)
  era = int((y >= 0 ? y : y - 399) / 400)
  yoe = y - era * 400
  mp = (m + 9) % 12
  doy = int((153 * mp + 2) / 5) + d - 1
  doe = yoe * 365 + int(yoe / 4) - int(yoe / 100) + doy
  return era * 146097 + doe - 719468
}

function floor_div(a, b,    q) {
  q = int(a / b)
  if (q * b > a) q--
  return q
}

# A bound of the period in seconds; a date alone is the whole day (from its
# first step to the step ending at midnight after it).
function bound(text, is_to,    p, s) {
  if (text == "") return is_to ? 1e300 : -1e300
  if (text !~ /^[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]([T ][0-9][0-9]:[0-9][0-9](:[0-9][0-9])?)?$/) {
    printf "--%s takes a date YYYY-MM-DD or a date and time YYYY-MM-DDTHH:MM, found \"%s\"\n", is_to ? "to" : "from", text > "/dev/stderr"
    bad = 2
    exit 2
  }
  s = days_from_civil(substr(text, 1, 4) + 0, substr(text, 6, 2) + 0, substr(text, 9, 2) + 0) * 86400
  if (length(text) == 10) return is_to ? s + 86400 : s + 1
  s += substr(text, 12, 2) * 3600 + substr(text, 15, 2) * 60
  if (length(text) == 19) s += substr(text, 18, 2)
  return s
}

function write_day(    i, name, line, v) {
  line = (day * 86400 + 43200)
  for (i = 1; i <= nq; i++) {
    name = q[i]
    if (name ~ /^(cump|cmelt|cswi)$/) v = dlast[name]
    else if (name ~ /^(ts|tave)$/) v = dnsnow ? dsnow[name] / dnsnow : "NaN"
    else if (name ~ /^(netrad|qh|qe|q)$/) v = dnsnow ? dsnow[name] / dn : "NaN"
    else v = dsum[name] / dn
    line = line " " v
  }
  # The fluxes at the ground, every step counted.
  if (kind == "point")
    line = line " " dsum["netrad"] / dn " " dsum["qh"] / dn " " dsum["qe"] / dn " " dsum["q"] / dn
  print line > (out "/days.dat")
  split("", dsum); split("", dsnow); split("", dlast)
  dn = 0; dnsnow = 0
}

BEGIN {
  n = split(cols, pair, " ")
  nq = 0
  for (i = 1; i <= n; i++) {
    split(pair[i], kv, "=")
    col[kv[1]] = kv[2] + 0
    if (kv[1] !~ /^(year|month|day|hour)$/) q[++nq] = kv[1]
  }
  lo = bound(from, 0)
  hi = bound(to, 1)
  if (lo > hi) {
    printf "--from %s comes after --to %s\n", from, to > "/dev/stderr"
    bad = 2
    exit 2
  }
  records = 0; snow = 0; day = ""
}

FNR == 1 {
  if (index($0, ",")) FS = ","
  # the header line is read again with the separator found in it
  fields = split($0, header, FS)
  next
}

NF == 0 { next }

# A row cut short, or a word or NaN where a number belongs, would be drawn as
# zeros: it is an error naming the line.
NF != fields {
  printf "%s line %d: %d columns, the header names %d\n", FILENAME, FNR, NF, fields > "/dev/stderr"
  bad = 1
  exit 1
}

{
  for (name in col)
    if ($(col[name]) !~ number) {
      printf "%s line %d: column %d: expected a number, found \"%s\"\n", FILENAME, FNR, col[name], $(col[name]) > "/dev/stderr"
      bad = 1
      exit 1
    }
}

{
  t = days_from_civil($(col["year"]) + 0, $(col["month"]) + 0, $(col["day"]) + 0) * 86400 + int($(col["hour"]) * 3600 + 0.5)
  if (t < lo) {
    # the cumulative quantities of the period start after this record
    base["cump"] = $(col["cump"])
    if ("cmelt" in col) base["cmelt"] = $(col["cmelt"])
    if ("cswi" in col) base["cswi"] = $(col["cswi"])
    next
  }
  if (t > hi) next
  if (records == 0) first = t
  last = t
  records++
  onsnow = $(col["swe"]) > 0
  if (onsnow) snow = 1
  d = floor_div(t - 1, 86400)
  if (day != "" && d != day) write_day()
  day = d
  dn++
  if (onsnow) dnsnow++
  line = t
  for (i = 1; i <= nq; i++) {
    name = q[i]
    v = $(col[name])
    if (name in base) v -= base[name]
    else if (name ~ /^(netrad|qh|qe|q)$/) v *= fluxscale
    line = line " " v
    dsum[name] += v
    if (onsnow) dsnow[name] += v
    dlast[name] = v
  }
  print line > (out "/steps.dat")
}

END {
  if (bad) exit bad
  if (records > 0) write_day()
  printf "first = %.0f; last = %.0f; records = %d; snow = %d\n", first, last, records, snow > (out "/summary.gp")
}
