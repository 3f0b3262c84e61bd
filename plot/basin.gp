# Figures of a basin table; common.gp has defined the columns and the time.

eval time_axis

set output outdir.'/basin-swe.png'
set title 'Basin snow water equivalent with cumulative precipitation and surface water input'.bare
set ylabel 'water equivalent (m)'
# at least a centimetre, so that a run without snow still has a scale
set yrange [0:0.01<*]
# Observed water equivalent, when snowplot was given it: one point per day
# at noon, where the day's mean of the model's steps is drawn.
if (exists("obsfile")) {
  plot table skip 1 using (when(0)):(column(cswe)) with filledcurves y=0 fc rgb colour_swe title 'W(m) basin snow water equivalent', \
       '' skip 1 using (when(0)):(column(ccump)) with lines lw 2 lc rgb colour_precip title 'cump cumulative precipitation', \
       '' skip 1 using (when(0)):(column(cswi)) with lines lw 2 lc rgb colour_melt title 'cummr cumulative surface water input (melt and rain)', \
       obsfile using (stamp($1, $2, $3, 12)):4 with points pt 7 ps 0.8 lc rgb colour_obs title 'observed SWE (m), daily'
} else {
  plot table skip 1 using (when(0)):(column(cswe)) with filledcurves y=0 fc rgb colour_swe title 'W(m) basin snow water equivalent', \
       '' skip 1 using (when(0)):(column(ccump)) with lines lw 2 lc rgb colour_precip title 'cump cumulative precipitation', \
       '' skip 1 using (when(0)):(column(cswi)) with lines lw 2 lc rgb colour_melt title 'cummr cumulative surface water input (melt and rain)'
}

set output outdir.'/basin-snowcover.png'
# here only the snow is on the left axis: without it, the centimetre is fixed
if (!snow) set yrange [0:0.01]
set title 'Basin snow water equivalent and snow-covered fraction'.bare
set ylabel 'water equivalent (m)'
set y2label 'snow-covered fraction'
set y2range [0:1.05]
set y2tics 0.2 nomirror
set ytics nomirror
plot table skip 1 using (when(0)):(column(cswe)) with filledcurves y=0 fc rgb colour_swe title 'W(m) basin snow water equivalent', \
     '' skip 1 using (when(0)):(column(cafrac)) axes x1y2 with lines lw 2 lc rgb '#31a354' title 'areafrac snow-covered fraction'
