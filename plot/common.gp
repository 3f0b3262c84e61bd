# Shared by the point and basin figures. snowplot defines before loading it:
# data (the folder of the series that series.awk wrote: steps.dat, days.dat,
# summary.gp), outdir, fluxunit (the unit of the energy fluxes) and, with
# --obs, obsfile.

set terminal pngcairo size 1200,600 font "sans,11" noenhanced
set encoding utf8
set grid lc rgb '#dddddd'
set key below center horizontal
set border lc rgb '#555555'

load data.'/summary.gp'
steps = data.'/steps.dat'
days = data.'/days.dat'

# Over a whole season the hourly fluxes and temperatures are a solid band;
# beyond two weeks they are drawn as daily means instead.
daily = (last - first) > 14 * 86400
# Over more than a year (several seasons) the water equivalent is drawn as
# daily values too, on an axis of its own: the cumulative precipitation of
# decades would squash a season's snow at the bottom of a shared axis.
years = (last - first) > 400 * 86400
per = daily ? " (daily means)" : ""
span = (last > first) ? last : first + 3600

time_axis = sprintf("set xdata time; set timefmt \"%%s\"; set xrange [%.0f:%.0f]; set xtics out nomirror; set mxtics; ", first, span) . \
            sprintf('set format x "%s"', years ? '%b\n%Y' : daily ? '%d %b\n%Y' : '%d %b\n%H:%M')

# A run in which no snow ever lay still gets its figures, marked as such.
bare = snow ? "" : " (no snow lay in this run)"

# An observation date (year, month, day) at noon, where the daily means lie.
noon(y, m, d) = strptime("%Y-%m-%d", sprintf("%04d-%02d-%02d", int(y), int(m), int(d))) + 43200

colour_swe = "#9ecae1"
colour_precip = "#08519c"
colour_melt = "#e6550d"
colour_obs = "#000000"

# The water-equivalent figures draw the steps, or over several years the days.
swe_source = years ? days : steps
obs_title = 'observed snow water equivalent (m), daily'
