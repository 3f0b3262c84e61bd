// csv2forcing: turns a station CSV (a header row of named columns, one row per
// time step) into a point forcing file for snowpoint, with units converted and
// the daily temperature range filled in as dtr fills it.

#include <string>

#include "columns.hpp"
#include "convert.hpp"
#include "options.hpp"
#include "program.hpp"

namespace {

// Builds the help text anew at each call, since part of it comes from column_help() and is not a
// literal. The list of columns and units therefore follows the column code by itself, while the
// options below it are kept by hand. Their names, ranges and accepted words repeat what
// parse_options checks, so a change there has to be made here too: the strftime fields, the words
// of --stamp, --rh and --fill-precipitation, and the quantities --max-gap accepts are all written
// out in both places.
std::string purpose() {
  // Adjacent literals are joined before the + is applied, so there are only three operands: the
  // text before the column list, the list, and the text after it. The std::string from
  // column_help() in the middle is what makes the + work, as two bare literals cannot be added. A
  // literal that ends without \n runs on into the next one, so only the \n marks decide where the
  // printed lines break, not the source lines. The option descriptions are aligned by blanks,
  // which a longer option name would upset.
  return "Turns a station file into a point forcing file for snowpoint: header statement 1 "
         "from the\n"
         "first timestamp, the step and the initial state, header statement 2 from the options, "
         "then\n"
         "one record of nine values per row (Ta C, P m/hr, wind m/s, RH fraction, daily "
         "temperature\n"
         "range C, Qsi, Qnet, Qg, Qli kJ/m2/hr), the range filled in as dtr fills it. Rows out of\n"
         "order, gaps in time, missing values (empty, NA, NaN, -9999, the codes of --missing),\n"
         "unknown columns and unknown units are errors naming the line and the column, and leave\n"
         "no forcing file. A good conversion ends with a line of its period, step, records and\n"
         "the radiation options its columns serve.\n"
         "\n"
         "station files: a CSV file with a header row of named columns; a Campbell Scientific "
         "TOA5\n"
         "file (four header lines: environment, names, units, processing; the units line gives "
         "the\n"
         "units); a SMET file (SMET 1.1 ASCII, fields TA RH VW PSUM ISWR ILWR in SI units).\n"
         "\n"
         "columns: named in the header row in any case, its words joined by blanks or \"_\", a "
         "unit\n"
         "after the name following \"_\", a blank or in brackets (ta_C, p_mm, \"rh (%)\",\n"
         "\"Wind speed (m/s)\"); an unlabelled column is read in the first unit listed:\n" +
         column_help() +
         "\n"
         "options (--name VALUE or --name=VALUE):\n"
         "  --dt HOURS         time step (default: the step between the first two rows)\n"
         "  --stamp start|end  a timestamp marks the start (default) or the end of its step\n"
         "  --utc-offset H     write the forcing on the clock H hours ahead of UTC; the\n"
         "                     timestamps must carry Z or their offset (2020-10-01T01:00+01:00)\n"
         "  --longitude DEG    write it in the mean solar time of DEG degrees east (west\n"
         "                     negative), UTC + DEG/15 h: snowpoint places the sun by the hour\n"
         "                     of day taken as local solar time (default: the clock the\n"
         "                     timestamps are written on)\n"
         "  --u0 KJ_M2         initial energy content U, kJ/m2 (default 0)\n"
         "  --w0 M             initial water equivalent W, m (default 0)\n"
         "  --tausn0 VALUE     initial dimensionless snow surface age (default 0)\n"
         "  --ts0 C            initial surface temperature, C (default -9999: none)\n"
         "  --nskip N          records snowpoint skips before its first step (default 0)\n"
         "  --condmethod N     surface heat conduction method: 1, 2, 3 or other (default 4)\n"
         "  --iqgopt N         ground heat flux: 2 measured, 3 computed, other: the site file's\n"
         "                     (default 1)\n"
         "  --rh MODE          unlabelled humidity: percent, fraction, or auto (default): percent\n"
         "                     when its first value is above 1.5\n"
         "  --columns LIST     HEADER=QUANTITY[_UNIT] pairs, comma-separated, for columns the\n"
         "                     header names otherwise; QUANTITY skip leaves a column out, e.g.\n"
         "                     --columns \"Tair=ta_K,Rain=p_mm,Battery=skip\"\n"
         "  --ignore LIST      header names, comma-separated, of columns to leave out, e.g.\n"
         "                     --ignore RECORD,Battery\n"
         "  --missing LIST     codes, comma-separated, that mark a missing value besides empty,\n"
         "                     NA, N/A, NaN and -9999, e.g. --missing -999,NULL\n"
         "  --time-format F    timestamps in the strftime-style layout F, e.g. \"%d/%m/%Y %H:%M\"\n"
         "                     (default: ISO 8601, YYYY-MM-DD HH:MM[:SS][Z|+HH:MM])\n"
         "  --timezone ZONE    local timestamps on the clock of the IANA zone ZONE, e.g.\n"
         "                     Europe/Paris: the zone's rules give each its offset; in the hour\n"
         "                     repeated in autumn the order of the rows decides, a time skipped\n"
         "                     in spring is an error. The forcing is written on the zone's\n"
         "                     standard time unless --utc-offset or --longitude says otherwise\n"
         "  --fill             fill gaps (missing values and missing rows) by linear\n"
         "                     interpolation, up to --max-gap; each filled value is counted in\n"
         "                     the summary and listed in OUTPUT.filled\n"
         "  --max-gap LIST     QUANTITY=HOURS pairs, comma-separated: the longest gap filled of\n"
         "                     each quantity (ta, p, ws, rh, qsi, qnet, qg, qli), all=HOURS for\n"
         "                     the others (default 3 h), e.g. --max-gap ta=6,qsi=1\n"
         "  --fill-precipitation zero|refuse\n"
         "                     take missing precipitation as none, within --max-gap, or leave\n"
         "                     it an error (default refuse)\n"
         "  --wind-height H    the height of the wind sensor, m, with --temperature-height H\n"
         "                     (the model's z) and --roughness Z0 (the snow's zo, m): the wind\n"
         "                     is carried to the temperature height by the logarithmic profile\n"
         "                     u(zT) = u(zW) ln(zT/zo) / ln(zW/zo)\n"
         "  --help, --version  this text; the version";
}

}  // namespace

// The whole program runs inside the lambda given to run_program, and nothing here catches an
// exception: an InputError from parse_options or convert_station_csv leaves the lambda and ends
// the work at that point. The lambda captures by reference, which suits a call that runs while
// argc and argv are alive.
int main(int argc, char* argv[]) {
  return run_program("csv2forcing", [&] {
    // Kept in a named variable because ProgramInfo is given a bare pointer into it. Passing
    // purpose().c_str() into an object that outlived the expression would leave that pointer
    // dangling.
    const std::string text = purpose();
    // Has to come before parse_options, which knows neither --help nor --version and would refuse
    // both as unknown options. It would also insist on two file names, which a user asking for the
    // help does not give.
    if (info_option(argc, argv,
                    ProgramInfo{"csv2forcing", "[options] input.csv output.dat", text.c_str()}))
      return 0;
    // The options are parsed in full before the conversion begins, so a mistake on the command
    // line is reported before convert_station_csv opens or writes a file.
    convert_station_csv(parse_options(argc, argv));
    return 0;
  });
}
