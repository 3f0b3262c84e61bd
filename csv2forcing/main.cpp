// csv2forcing: turns a station CSV (a header row of named columns, one row per
// time step) into a point forcing file for snowpoint, with units converted and
// the daily temperature range filled in as dtr fills it.

#include "convert.hpp"
#include "options.hpp"
#include "program.hpp"

namespace {

const ProgramInfo INFO{
    "csv2forcing", "[options] input.csv output.dat",
    "Turns a station CSV into a point forcing file for snowpoint: header statement 1 from the\n"
    "first timestamp, the step and the initial state; header statement 2 from the options; one\n"
    "record of nine values per row, units converted, the daily temperature range filled in as\n"
    "dtr fills it. Rows out of order, gaps in time, missing values (empty, NA, NaN), unknown\n"
    "columns and unknown units are errors naming the line and the column.\n"
    "\n"
    "columns (header names, any case, an optional unit after \"_\", a blank or in brackets):\n"
    "  timestamp  timestamp, time, datetime, date_time   YYYY-MM-DD HH:MM or YYYY-MM-DDTHH:MM[:SS]\n"
    "  air temperature  ta, tair, t_air, air_temperature, temperature   C (default), degC, K\n"
    "  precipitation    p, precip, precipitation, prcp   mm per step (default), m per step, mm/h\n"
    "  wind speed       ws, wind, wind_speed, windspeed  m/s (default), km/h\n"
    "  humidity         rh, humidity, relative_humidity  %, fraction (see --rh)\n"
    "  optional, 0 when absent, W/m2 (default) or kJ/m2/hr:\n"
    "    incoming shortwave  qsi, sw_in, swin, shortwave\n"
    "    net radiation       qnet, net_radiation, netrad, rn\n"
    "    ground heat flux    qg, ground_heat_flux, soil_heat_flux\n"
    "    incoming longwave   qli, lw_in, lwin, longwave\n"
    "\n"
    "options (--name VALUE or --name=VALUE):\n"
    "  --dt HOURS         time step (default: the step between the first two rows)\n"
    "  --stamp start|end  a timestamp marks the start (default) or the end of its step\n"
    "  --u0 KJ_M2         initial energy content U, kJ/m2 (default 0)\n"
    "  --w0 M             initial water equivalent W, m (default 0)\n"
    "  --tausn0 VALUE     initial snow surface age (default 0)\n"
    "  --ts0 C            initial surface temperature, C (default -9999: none)\n"
    "  --nskip N          records snowpoint skips before its first step (default 0)\n"
    "  --condmethod N     surface heat conduction method, 1 to 4 (default 4)\n"
    "  --iqgopt N         ground heat flux: 2 measured, 3 computed, other the site file's (default 1)\n"
    "  --rh MODE          unlabelled humidity: percent, fraction, or auto (default): percent when\n"
    "                     its first value is above 1.5\n"
    "  --columns LIST     HEADER=QUANTITY[_UNIT] pairs, comma-separated, naming columns the header\n"
    "                     does not, e.g. --columns \"Tair=ta_K,Rain=p_mm,Battery=skip\"\n"
    "  --help, --version  this text; the version"};

}  // namespace

int main(int argc, char* argv[]) {
  return run_program("csv2forcing", [&] {
    if (info_option(argc, argv, INFO)) return 0;
    convert_station_csv(parse_options(argc, argv));
    return 0;
  });
}
