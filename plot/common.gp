# Shared by the point and basin figures. snowplot defines before loading it:
# table, outdir, and the column number of every quantity drawn (cyear, cmonth,
# cday, chour, cswe, ...), all found from the table's header labels.

set terminal pngcairo size 1200,600 font "sans,11" noenhanced
set encoding utf8
set grid lc rgb '#dddddd'
set key below center horizontal
set border lc rgb '#555555'

# The table stamps each record with the end of its step.
stamp(y, m, d, h) = strptime("%Y-%m-%d", sprintf("%04d-%02d-%02d", int(y), int(m), int(d))) + h * 3600
when(dummy) = stamp(column(cyear), column(cmonth), column(cday), column(chour))

# Over a whole season the hourly fluxes and temperatures are a solid band;
# beyond two weeks they are drawn as daily means instead. A step ending at 24:00
# belongs to the day it ends (hence the second taken off).
stats table skip 1 using (when(0)) nooutput
first = STATS_min
last = STATS_max
daily = (last - first) > 14 * 86400
midday(t) = floor((t - 1) / 86400) * 86400 + 43200
step_or_day(dummy) = daily ? midday(when(0)) : when(0)
per = daily ? " (daily means)" : ""

# tabulate('$name', 'expression') is a command for eval: it writes the series
# into a data block, averaged by day when the figure shows daily means, so
# that the axes scale to what is drawn rather than to the hourly values. The
# times stay plain seconds in the block: it is written before the time axis
# is set (a time axis would write them as dates).
tabulate(block, expr) = sprintf("set table %s; plot table skip 1 using (step_or_day(0)):(%s) %s; unset table", \
                                block, expr, daily ? "smooth unique" : "")

time_axis = "set xdata time; set xrange [first:last]; set xtics out nomirror; set mxtics; " . \
            sprintf('set format x "%s"', daily ? '%d %b\n%Y' : '%d %b\n%H:%M')

# A run in which no snow ever lay still gets its figures, marked as such.
stats table skip 1 using (column(cswe)) nooutput
snow = STATS_max > 0
bare = snow ? "" : " (no snow lay in this run)"

colour_swe = "#9ecae1"
colour_precip = "#08519c"
colour_melt = "#e6550d"
colour_obs = "#000000"
