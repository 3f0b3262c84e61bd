"""The schema of the quantities the models write: for each output (point,
basin, basinfull) and each value of its record, in record order, the short
name of pandas columns and NetCDF variables, the tables' label, the unit (as
CF writes it), the long name and the CF standard name ("" where there is
none).

The tables below are written from the model library's schema by
``python3 -m snowsuite.schema`` (with the extension built); a test checks that
they agree with the library's, so that the names of pandas, NetCDF and the
tables cannot drift apart.
"""

import collections

Quantity = collections.namedtuple("Quantity", "name label unit long_name standard_name")


def quantities(kind):
    """The quantities of an output's record, in order: kind "point",
    "basin" or "basinfull"."""
    try:
        return [Quantity(*q) for q in TABLES[kind]]
    except KeyError:
        raise ValueError(f"kind {kind!r}: 'point', 'basin' or 'basinfull'") from None


def by_name(kind):
    """The quantities of an output by short name."""
    return {q.name: q for q in quantities(kind)}


# ---- written by python3 -m snowsuite.schema; do not edit by hand ----
TABLES = {'basin': [('year', 'Year', '1', 'year of the end of the step', ''),
           ('month', 'Month', '1', 'month', ''),
           ('day', 'Day', '1', 'day of the month', ''),
           ('hour', 'Hour', 'h', 'hour of the day, 0 to below 24', ''),
           ('surfacewaterinput',
            'surfacewaterinput',
            'm h-1',
            'basin surface water input (melt outflow and rain reaching the ground), mean over the step',
            ''),
           ('snowevaporation', 'snowevaporation', 'm h-1', 'basin sublimation, mean over the step', ''),
           ('areafractionsnow',
            'areafractionsnow',
            '1',
            'snow-covered fraction of the basin, mean over the sub-steps',
            ''),
           ('cump', 'cump', 'm', 'cumulative basin precipitation', ''),
           ('cume', 'cume', 'm', 'cumulative basin sublimation', ''),
           ('cummr', 'cummr', 'm', 'cumulative basin surface water input', ''),
           ('errmbal',
            'ERRMBAL',
            'm',
            'mass balance error: start water equivalent + cump - cummr - cume - W',
            ''),
           ('u',
            'U(kJ/m2)',
            '1',
            'energy content in normalised form: a temperature (C) when negative or when the basin holds no '
            'snow, the liquid-water fraction of the snow when positive',
            ''),
           ('w', 'W(m)', 'm', 'basin-average snow water equivalent (BAW)', ''),
           ('tausn', 'tausn', '1', 'dimensionless age of the snow surface', ''),
           ('refdepth', 'refdepth', 'm', 'depth of the refreezing front', ''),
           ('totalrefdepth', 'totalrefdepth', 'm', 'total refreezing depth', ''),
           ('wmax', 'Wmax', 'm', 'largest basin water equivalent of the current accumulation', ''),
           ('areafrac', 'areafrac', '1', 'snow-covered fraction of the basin after the step', ''),
           ('meltflag',
            'meltflag',
            '1',
            '1: the covered fraction follows the depletion curve; 0: fresh snow on an older pack',
            ''),
           ('wtgt', 'Wtgt', 'm', 'basin water equivalent before the current fresh snowfall', ''),
           ('wtgtmax', 'Wtgtmax', 'm', 'largest basin water equivalent since that snowfall began', ''),
           ('aftgt', 'Aftgt', '1', 'snow-covered fraction before that snowfall', ''),
           ('ta', 'TA(C)', 'degC', 'air temperature at the station', 'air_temperature'),
           ('p', 'P(m/hr)', 'm h-1', 'precipitation rate, water equivalent', 'lwe_precipitation_rate'),
           ('ws', 'WS(m/s)', 'm s-1', 'wind speed (negative: replaced by 2 m/s in the model)', ''),
           ('td', 'Td(C)', 'degC', 'dew point temperature at the station', 'dew_point_temperature'),
           ('dtr', 'dtr(C)', 'K', 'diurnal temperature range', ''),
           ('qsiobs', 'qsiobs(kj/m2/hr)', 'kJ m-2 h-1', 'measured incoming shortwave radiation', ''),
           ('qnetob', 'qnetob(kj/m2/hr)', 'kJ m-2 h-1', 'measured net radiation', '')],
 'basinfull': [('year', 'Year', '1', 'year of the end of the step', ''),
               ('month', 'Month', '1', 'month', ''),
               ('day', 'Day', '1', 'day of the month', ''),
               ('hour', 'Hour', 'h', 'hour of the day, 0 to below 24', ''),
               ('atf_bc', 'ATF-BC', '1', 'atmospheric transmission factor (Bristow-Campbell)', ''),
               ('hri', 'HRI', '1', 'radiation index of the sloping surface over the step', ''),
               ('ta', 'Ta(C)', 'degC', 'air temperature', 'air_temperature'),
               ('p',
                'P(m/hr)',
                'm h-1',
                'precipitation rate, rain and snow, water equivalent',
                'lwe_precipitation_rate'),
               ('ws', 'Ws(m/s)', 'm s-1', 'wind speed', 'wind_speed'),
               ('rh', 'RH', '1', 'relative humidity', 'relative_humidity'),
               ('qsi',
                'Qsi(kJ/m2/hr)',
                'kJ m-2 h-1',
                'incoming shortwave radiation on the slope (net radiation when irad is 3 or more)',
                ''),
               ('qli',
                'Qli(kJ/m2/hr)',
                'kJ m-2 h-1',
                'incoming longwave radiation (0 when irad is 3 or more)',
                ''),
               ('coszen', 'Cos(Zen)', '1', 'step-mean cosine of the illumination angle on the slope', ''),
               ('ub',
                'Ub(kJ/m2)',
                'kJ m-2',
                'energy content of the snow and the thermally active ground layer, relative to ice at 0 C',
                ''),
               ('swe', 'SWE(m)', 'm', 'snow water equivalent', 'lwe_thickness_of_surface_snow_amount'),
               ('tausn', 'tausn', '1', 'dimensionless age of the snow surface', ''),
               ('prain', 'Prain(m/hr)', 'm h-1', 'rain rate', ''),
               ('psnow',
                'Psnow(m/hr)',
                'm h-1',
                'snowfall rate after the snowfall multiplier, water equivalent',
                ''),
               ('albedo', 'Albedo', '1', 'albedo of the snow surface in the step', 'surface_albedo'),
               ('qh',
                'Qh(kJ/m2/hr)',
                'kJ m-2 h-1',
                'sensible heat flux toward the snow',
                'surface_downward_sensible_heat_flux'),
               ('qe',
                'Qe(kJ/m2/hr)',
                'kJ m-2 h-1',
                'latent heat flux toward the snow',
                'surface_downward_latent_heat_flux'),
               ('e', 'E(m)', 'm h-1', 'sublimation rate (positive: a loss)', ''),
               ('melt', 'Melt(m/hr)', 'm h-1', 'melt outflow rate', ''),
               ('qm',
                'Qm(kJ/m2/hr)',
                'kJ m-2 h-1',
                'heat carried off by the melt outflow (positive: a loss)',
                ''),
               ('q', 'Q(kJ/m2/hr)', 'kJ m-2 h-1', 'net energy flux into the snow', ''),
               ('dmdt', 'dM/dt(m/hr)', 'm h-1', 'rate of change of the snow water equivalent', ''),
               ('tave',
                'Tave(C)',
                'degC',
                'average temperature of the snow and the thermally active ground layer',
                ''),
               ('ts', 'Ts(C)', 'degC', 'snow surface temperature', 'surface_temperature'),
               ('cump',
                'CumP(m)',
                'm',
                'cumulative precipitation, rain and snow after the snowfall multiplier',
                ''),
               ('cume', 'CumE(m)', 'm', 'cumulative sublimation', ''),
               ('cummelt', 'CumMelt(m)', 'm', 'cumulative melt outflow', ''),
               ('netrad',
                'NetRad(kJ/m2/hr)',
                'kJ m-2 h-1',
                'net radiation',
                'surface_net_downward_radiative_flux'),
               ('smelt', 'Smelt(m/hr)', 'm h-1', 'surface melt rate', ''),
               ('refdep', 'refDep(m)', 'm', 'depth of the refreezing front', ''),
               ('totrefdep', 'totRefDep(m)', 'm', 'total refreezing depth', ''),
               ('baw', 'BAW', 'm', 'basin-average snow water equivalent after the sub-step', ''),
               ('afrac', 'Afrac', '1', 'snow-covered fraction of the basin in force during the sub-step', ''),
               ('meltflag',
                'meltflag',
                '1',
                '1: the covered fraction follows the depletion curve; 0: fresh snow on an older pack',
                ''),
               ('wtgt', 'Wtgt', 'm', 'basin water equivalent before the current fresh snowfall', ''),
               ('wtgtmax', 'Wtgtmax', 'm', 'largest basin water equivalent since that snowfall began', ''),
               ('wmax', 'Wmax', 'm', 'largest basin water equivalent of the current accumulation', ''),
               ('aftgt', 'Aftgt', '1', 'snow-covered fraction before that snowfall', ''),
               ('baswin', 'BaSwin', 'm', 'basin surface water input of the sub-step', ''),
               ('basub', 'BaSub', 'm', 'basin sublimation of the sub-step', '')],
 'point': [('year', 'Year', '1', 'year of the end of the step', ''),
           ('month', 'Month', '1', 'month', ''),
           ('day', 'Day', '1', 'day of the month', ''),
           ('hour', 'Hour', 'h', 'hour of the day, 0 to below 24', ''),
           ('atf_bc', 'ATF-BC', '1', 'atmospheric transmission factor (Bristow-Campbell)', ''),
           ('hri', 'HRI', '1', 'radiation index of the sloping surface over the step', ''),
           ('ta', 'Ta(C)', 'degC', 'air temperature', 'air_temperature'),
           ('p',
            'P(m/hr)',
            'm h-1',
            'precipitation rate, rain and snow, water equivalent',
            'lwe_precipitation_rate'),
           ('ws', 'Ws(m/s)', 'm s-1', 'wind speed', 'wind_speed'),
           ('rh', 'RH', '1', 'relative humidity', 'relative_humidity'),
           ('qsi',
            'Qsi(kJ/m2/hr)',
            'kJ m-2 h-1',
            'incoming shortwave radiation on the slope (net radiation when irad is 3 or more)',
            ''),
           ('qli',
            'Qli(kJ/m2/hr)',
            'kJ m-2 h-1',
            'incoming longwave radiation (0 when irad is 3 or more)',
            ''),
           ('coszen', 'Cos(Zen)', '1', 'step-mean cosine of the illumination angle on the slope', ''),
           ('ub',
            'Ub(kJ/m2)',
            'kJ m-2',
            'energy content of the snow and the thermally active ground layer, relative to ice at 0 C',
            ''),
           ('swe', 'SWE(m)', 'm', 'snow water equivalent', 'lwe_thickness_of_surface_snow_amount'),
           ('tausn', 'tausn', '1', 'dimensionless age of the snow surface', ''),
           ('prain', 'Prain(m/hr)', 'm h-1', 'rain rate', ''),
           ('psnow',
            'Psnow(m/hr)',
            'm h-1',
            'snowfall rate after the snowfall multiplier, water equivalent',
            ''),
           ('albedo', 'Albedo', '1', 'albedo of the snow surface in the step', 'surface_albedo'),
           ('qh',
            'Qh(kJ/m2/hr)',
            'kJ m-2 h-1',
            'sensible heat flux toward the snow',
            'surface_downward_sensible_heat_flux'),
           ('qe',
            'Qe(kJ/m2/hr)',
            'kJ m-2 h-1',
            'latent heat flux toward the snow',
            'surface_downward_latent_heat_flux'),
           ('e', 'E(m)', 'm h-1', 'sublimation rate (positive: a loss)', ''),
           ('melt', 'Melt(m/hr)', 'm h-1', 'melt outflow rate', ''),
           ('qm',
            'Qm(kJ/m2/hr)',
            'kJ m-2 h-1',
            'heat carried off by the melt outflow (positive: a loss)',
            ''),
           ('q', 'Q(kJ/m2/hr)', 'kJ m-2 h-1', 'net energy flux into the snow', ''),
           ('dmdt', 'dM/dt(m/hr)', 'm h-1', 'rate of change of the snow water equivalent', ''),
           ('tave',
            'Tave(C)',
            'degC',
            'average temperature of the snow and the thermally active ground layer',
            ''),
           ('ts', 'Ts(C)', 'degC', 'snow surface temperature', 'surface_temperature'),
           ('cump',
            'CumP(m)',
            'm',
            'cumulative precipitation, rain and snow after the snowfall multiplier',
            ''),
           ('cume', 'CumE(m)', 'm', 'cumulative sublimation', ''),
           ('cummelt', 'CumMelt(m)', 'm', 'cumulative melt outflow', ''),
           ('netrad',
            'NetRad(kJ/m2/hr)',
            'kJ m-2 h-1',
            'net radiation',
            'surface_net_downward_radiative_flux'),
           ('smelt', 'Smelt(m/hr)', 'm h-1', 'surface melt rate', ''),
           ('refdep', 'refDep(m)', 'm', 'depth of the refreezing front', ''),
           ('totrefdep', 'totRefDep(m)', 'm', 'total refreezing depth', ''),
           ('masserror',
            'MassError(m)',
            'm',
            'mass balance error: start water equivalent + CumP - CumMelt - CumE - SWE',
            '')]}

# ---- end of the written tables ----

def _from_library():
    """The output tables as the model library's schema gives them."""
    from . import _model
    return {kind: [tuple(q[:5]) for q in _model.schema(kind)] for kind in ("point", "basin", "basinfull")}


def main():
    """Writes the tables of this module from the model library's schema."""
    import pprint
    tables = _from_library()
    path = __file__
    with open(path, encoding="utf-8") as f:
        text = f.read()
    marker = "# ---- written by python3 -m snowsuite.schema; do not edit by hand ----\n"
    head, _, rest = text.partition(marker)
    _, _, tail = rest.partition("\n# ---- end of the written tables ----\n")
    body = "TABLES = " + pprint.pformat(tables, width=100, sort_dicts=False) + "\n"
    with open(path, "w", encoding="utf-8") as f:
        f.write(head + marker + body + "# ---- end of the written tables ----\n" + tail)


if __name__ == "__main__":
    main()
