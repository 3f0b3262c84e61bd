# Figures of a point table; common.gp has defined the columns and the time.

# Temperatures of the snow mean nothing once it is gone.
onsnow(v) = column(cswe) > 0 ? v : NaN

eval tabulate('$ta', 'column(cta)')
if (snow) {
  eval tabulate('$ts', 'onsnow(column(cts))')
  eval tabulate('$tave', 'onsnow(column(ctave))')
}
# Nor do the fluxes into the snow; a run without snow shows those at the ground.
flux(v) = snow ? onsnow(v) : v
eval tabulate('$netrad', 'flux(column(cnetrad))')
eval tabulate('$qh', 'flux(column(cqh))')
eval tabulate('$qe', 'flux(column(cqe))')
eval tabulate('$q', 'flux(column(cq))')
eval time_axis

set output outdir.'/point-swe.png'
set title 'Snow water equivalent with cumulative precipitation and melt'.bare
set ylabel 'water equivalent (m)'
# at least a centimetre, so that a run without snow still has a scale
set yrange [0:0.01<*]
# Observed water equivalent, when snowplot was given it: one point per day
# at noon, where the day's mean of the model's steps is drawn.
if (exists("obsfile")) {
  plot table skip 1 using (when(0)):(column(cswe)) with filledcurves y=0 fc rgb colour_swe title 'SWE(m) snow water equivalent', \
       '' skip 1 using (when(0)):(column(ccump)) with lines lw 2 lc rgb colour_precip title 'CumP(m) cumulative precipitation', \
       '' skip 1 using (when(0)):(column(cmelt)) with lines lw 2 lc rgb colour_melt title 'CumMelt(m) cumulative melt outflow', \
       obsfile using (stamp($1, $2, $3, 12)):4 with points pt 7 ps 0.8 lc rgb colour_obs title 'observed SWE (m), daily'
} else {
  plot table skip 1 using (when(0)):(column(cswe)) with filledcurves y=0 fc rgb colour_swe title 'SWE(m) snow water equivalent', \
       '' skip 1 using (when(0)):(column(ccump)) with lines lw 2 lc rgb colour_precip title 'CumP(m) cumulative precipitation', \
       '' skip 1 using (when(0)):(column(cmelt)) with lines lw 2 lc rgb colour_melt title 'CumMelt(m) cumulative melt outflow'
}

set output outdir.'/point-temperature.png'
set title 'Surface and average snow temperature'.per.bare
set ylabel 'temperature (°C)'
set yrange [*:*]
if (snow) {
  plot $ta using ($1):2 with lines lw 1 lc rgb '#bbbbbb' title 'Ta(C) air temperature', \
       $ts using ($1):2 with lines lw 2 lc rgb '#3182bd' title 'Ts(C) snow surface temperature (while snow lies)', \
       $tave using ($1):2 with lines lw 2 lc rgb '#a50f15' title 'Tave(C) average snow temperature (while snow lies)'
} else {
  plot $ta using ($1):2 with lines lw 1 lc rgb '#bbbbbb' title 'Ta(C) air temperature'
}

set output outdir.'/point-energy.png'
set title (snow ? 'Energy fluxes into the snow (while snow lies)' : 'Energy fluxes at the ground').per
set ylabel 'energy flux (kJ/m2/hr)'
set xzeroaxis lt 1 lc rgb '#888888'
plot $netrad using ($1):2 with lines lw 2 lc rgb '#e6a000' title 'NetRad(kJ/m2/hr) net radiation', \
     $qh using ($1):2 with lines lw 2 lc rgb '#d62728' title 'Qh(kJ/m2/hr) sensible heat', \
     $qe using ($1):2 with lines lw 2 lc rgb '#2ca02c' title 'Qe(kJ/m2/hr) latent heat', \
     $q using ($1):2 with lines lw 2 lc rgb '#222222' title 'Q(kJ/m2/hr) net energy flux'
