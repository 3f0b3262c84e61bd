# Figures of a basin table; common.gp has read the series.
# steps.dat and days.dat: 1 time, 2 basin SWE, 3 cumulative precipitation,
# 4 cumulative surface water input, 5 snow-covered fraction.

eval time_axis

set output outdir.'/basin-swe.png'
set title 'Basin snow water equivalent with cumulative precipitation and surface water input'.bare
# at least a centimetre, so that a run without snow still has a scale
set yrange [0:0.01<*]
if (years) {
  set ylabel 'snow water equivalent (m)'
  set y2label 'cumulative water (m)'
  set y2range [0:*]
  set ytics nomirror
  set y2tics nomirror
  axes_cum = 'x1y2'
} else {
  set ylabel 'water equivalent (m)'
  axes_cum = 'x1y1'
}
if (exists("obsfile")) {
  plot swe_source using 1:2 with filledcurves y=0 fc rgb colour_swe title 'basin snow water equivalent (m)', \
       '' using 1:3 axes @axes_cum with lines lw 2 lc rgb colour_precip title 'cumulative precipitation (m)', \
       '' using 1:4 axes @axes_cum with lines lw 2 lc rgb colour_melt title 'cumulative surface water input, melt and rain (m)', \
       obsfile using (noon($1, $2, $3)):4 with points pt 7 ps 0.8 lc rgb colour_obs title obs_title
} else {
  plot swe_source using 1:2 with filledcurves y=0 fc rgb colour_swe title 'basin snow water equivalent (m)', \
       '' using 1:3 axes @axes_cum with lines lw 2 lc rgb colour_precip title 'cumulative precipitation (m)', \
       '' using 1:4 axes @axes_cum with lines lw 2 lc rgb colour_melt title 'cumulative surface water input, melt and rain (m)'
}
unset y2label; unset y2tics; set ytics mirror

set output outdir.'/basin-snowcover.png'
# here only the snow is on the left axis: without it, the centimetre is fixed
if (!snow) set yrange [0:0.01]
set title 'Basin snow water equivalent and snow-covered fraction'.bare
set ylabel 'water equivalent (m)'
set y2label 'snow-covered fraction'
set y2range [0:1.05]
set y2tics 0.2 nomirror
set ytics nomirror
plot swe_source using 1:2 with filledcurves y=0 fc rgb colour_swe title 'basin snow water equivalent (m)', \
     '' using 1:5 axes x1y2 with lines lw 2 lc rgb '#31a354' title 'snow-covered fraction'
