# Figures of a point table; common.gp has read the series.
# steps.dat and days.dat: 1 time, 2 SWE, 3 cumulative precipitation,
# 4 cumulative melt, 5 Ta, 6 Ts, 7 Tave, 8 net radiation, 9 Qh, 10 Qe, 11 Q;
# days.dat also 12-15 the four fluxes at the ground, every step counted.

# Temperatures of the snow mean nothing once it is gone, nor do the fluxes
# into it; a run without snow shows those at the ground.
onsnow(c) = column(2) > 0 ? column(c) : NaN
snowcol(c) = daily ? column(c) : onsnow(c)
fluxcol(c) = daily ? column(snow ? c : c + 4) : (snow ? onsnow(c) : column(c))
source = daily ? days : steps
eval time_axis

set output outdir.'/point-swe.png'
set title 'Snow water equivalent with cumulative precipitation and melt'.bare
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
  plot swe_source using 1:2 with filledcurves y=0 fc rgb colour_swe title 'snow water equivalent (m)', \
       '' using 1:3 axes @axes_cum with lines lw 2 lc rgb colour_precip title 'cumulative precipitation (m)', \
       '' using 1:4 axes @axes_cum with lines lw 2 lc rgb colour_melt title 'cumulative melt outflow (m)', \
       obsfile using (noon($1, $2, $3)):4 with points pt 7 ps 0.8 lc rgb colour_obs title obs_title
} else {
  plot swe_source using 1:2 with filledcurves y=0 fc rgb colour_swe title 'snow water equivalent (m)', \
       '' using 1:3 axes @axes_cum with lines lw 2 lc rgb colour_precip title 'cumulative precipitation (m)', \
       '' using 1:4 axes @axes_cum with lines lw 2 lc rgb colour_melt title 'cumulative melt outflow (m)'
}
unset y2label; unset y2tics; set ytics mirror

set output outdir.'/point-temperature.png'
set title 'Surface and average snow temperature'.per.bare
set ylabel 'temperature (°C)'
set yrange [*:*]
if (snow) {
  plot source using 1:5 with lines lw 1 lc rgb '#bbbbbb' title 'air temperature (°C)', \
       '' using 1:(snowcol(6)) with lines lw 2 lc rgb '#3182bd' title 'snow surface temperature (°C, while snow lies)', \
       '' using 1:(snowcol(7)) with lines lw 2 lc rgb '#a50f15' title 'average snow temperature (°C, while snow lies)'
} else {
  plot source using 1:5 with lines lw 1 lc rgb '#bbbbbb' title 'air temperature (°C)'
}

set output outdir.'/point-energy.png'
set title (snow ? 'Energy fluxes into the snow' : 'Energy fluxes at the ground').per
set ylabel 'energy flux ('.fluxunit.')'
set xzeroaxis lt 1 lc rgb '#888888'
plot source using 1:(fluxcol(8)) with lines lw 2 lc rgb '#e6a000' title 'net radiation ('.fluxunit.')', \
     '' using 1:(fluxcol(9)) with lines lw 2 lc rgb '#d62728' title 'sensible heat ('.fluxunit.')', \
     '' using 1:(fluxcol(10)) with lines lw 2 lc rgb '#2ca02c' title 'latent heat ('.fluxunit.')', \
     '' using 1:(fluxcol(11)) with lines lw 2 lc rgb '#222222' title 'net energy flux ('.fluxunit.')'
