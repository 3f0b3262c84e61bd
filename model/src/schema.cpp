// The schema: every quantity the models read or write. The bounds of the
// inputs are those the start-up and forcing checks use (physical_ranges,
// impossible_values): the table refers to them, so the two cannot disagree.
// The outputs are those of output_quantities.hpp, whose labels the table
// converters write and whose names and attributes snow2nc writes.

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "arrays.hpp"
#include "basin/startup.hpp"
#include "impossible_values.hpp"
#include "output_quantities.hpp"
#include "physical_ranges.hpp"
#include "snowsuite/schema.hpp"

namespace snowsuite {

namespace {

// Describes the quantities of each input and output table of the two models, and finds one by
// name. The input tables pair names and units with bounds: forcing() takes separate limits,
// ranged() a whole PhysicalRange. The basin's forcing and parameter tables start from the point
// tables and then cut, alter or extend them, so the order of the point entries matters to both.
// The first call of schema() builds all the tables and keeps them, so the spans and pointers given
// out stay valid while the program runs.
constexpr double INF = std::numeric_limits<double>::infinity();

using outputs::FLUX;
using outputs::RATE;

// An input with the bounds of its start-up check.
Quantity ranged(std::string_view name, std::string_view label, std::string_view unit,
                std::string_view long_name, std::string_view standard_name,
                const PhysicalRange& r) {
  // Filled by position: the two hard bounds, whether each is open (the bound itself excluded),
  // then the usual range.
  return {name,   label,       unit,        long_name,   standard_name, r.low,
          r.high, r.low_open, r.high_open, r.usual_low, r.usual_high};
}

// A forcing quantity with the limits of the forcing checks: beyond `low`,
// `high` no weather gives it; beyond the usual ones it is unusual.
Quantity forcing(std::string_view name, std::string_view label, std::string_view unit,
                 std::string_view long_name, std::string_view standard_name, double low,
                 double high, double usual_low, double usual_high) {
  // The two false values make both limits closed: a value equal to a limit is still within it.
  return {name, label, unit, long_name, standard_name, low, high, false, false, usual_low,
          usual_high};
}

// Where the usual limits equal the impossible ones, as for prec, no value is merely unusual.
// Relative humidity has such a band: with the limits 1.05 and 1.5 that the run's messages give,
// 1.2 is unusual but possible, and 70 is impossible.
std::vector<Quantity> point_forcing() {
  using namespace limits;
  // basin_forcing picks entries by position and cuts the list after the seventh, so a quantity
  // added or moved here changes that table too.
  return {
      forcing("ta", "Ta(C)", "degC", "air temperature", "air_temperature", tamin_impossible,
              tamax_impossible, tamin, tamax),
      forcing("prec", "P(m/hr)", RATE, "precipitation rate, rain and snow, water equivalent",
              "lwe_precipitation_rate", 0, pmax_impossible, 0, pmax_impossible),
      forcing("ws", "Ws(m/s)", "m s-1", "wind speed", "wind_speed", 0, wsmax_impossible, 0,
              wsmax_impossible),
      forcing("rh", "RH", "1", "relative humidity", "relative_humidity", 0, rhmax_impossible, 0,
              rhmax),
      forcing("dtr", "dtr(C)", "K", "diurnal temperature range of the day", "",
              -dtrmax_impossible, dtrmax_impossible, -dtrmax_impossible, dtrmax_impossible),
      forcing("qsi", "Qsi(kJ/m2/hr)", FLUX, "measured incoming shortwave radiation",
              "surface_downwelling_shortwave_flux_in_air", qinmin_impossible, qsimax_impossible,
              qinmin, qsimax_impossible),
      forcing("qnet", "Qnet(kJ/m2/hr)", FLUX, "measured net radiation",
              "surface_net_downward_radiative_flux", qnetmin_impossible, qsimax_impossible,
              qnetmin, qsimax_impossible),
      forcing("qg", "Qg(kJ/m2/hr)", FLUX, "measured ground heat flux into the snow", "",
              -qgmax_impossible, qgmax_impossible, -qgmax_impossible, qgmax_impossible),
      forcing("qli", "Qli(kJ/m2/hr)", FLUX, "measured incoming longwave radiation",
              "surface_downwelling_longwave_flux_in_air", qinmin_impossible, qlimax_impossible,
              qinmin, qlimax_impossible),
  };
}

std::vector<Quantity> basin_forcing() {
  std::vector<Quantity> q = point_forcing();
  // Drops the last two of the nine, qg and qli.
  q.resize(7);  // ta prec ws rh dtr qsi qnet
  // A negative wind speed marks a missing one (the model takes 2 m/s), and the
  // dew point needs a relative humidity above 0.
  q[2].low = -INF;
  // The usual bound has to go down with the hard one; left at 0, it would still mark a negative
  // wind speed as unusual.
  q[2].usual_low = -INF;
  // The bound stays 0 but no longer belongs to the range: 0 is out, 0.01 is in.
  q[3].low_open = true;
  return q;
}

// The core's parameters: names, labels, units and long names.
struct ParamText {
  std::string_view name, unit, long_name;
};
// Row k describes parameter k of the settings' param array and is paired with parameter_range(k),
// so a row may not move alone. For example rho is row 6, counted from 0, and is reached as
// param[6].
constexpr ParamText PARAMS[NPARAM] = {
    {"train", "degC", "air temperature at and above which precipitation is rain"},
    {"tsnow", "degC", "air temperature at and below which precipitation is snow"},
    {"es", "1", "emissivity of snow"},
    {"cg", "kJ kg-1 K-1", "specific heat of the ground layer"},
    {"z", "m", "height of the air temperature, humidity and wind measurements"},
    {"zo", "m", "aerodynamic roughness length"},
    {"rho", "kg m-3", "snow density"},
    {"rhog", "kg m-3", "density of the ground layer"},
    {"lc", "1", "liquid water holding capacity of snow"},
    {"ksat", RATE, "saturated hydraulic conductivity of snow"},
    {"de", "m", "depth of the ground layer in thermal contact with the snow"},
    {"abg", "1", "albedo of bare ground"},
    {"avo", "1", "visible-band albedo of new snow"},
    {"anir0", "1", "near-infrared albedo of new snow"},
    {"ksnow", "kJ m-1 K-1 h-1", "thermal conductivity of snow"},
    {"kground", "kJ m-1 K-1 h-1", "thermal conductivity of the ground"},
    {"wlow", "rad h-1", "angular frequency of the slow temperature wave"},
    {"ddfac", "1", "factor applied to the daily damping depth"},
    {"fstab", "1", "stability correction parameter"},
    {"tg", "degC", "deep ground temperature"},
    {"dnewsnow", "m", "snowfall that renews the surface age"},
    {"fsmelt", "1", "share of the surface melt that leaves as outflow at once"},
};

std::vector<Quantity> point_param() {
  std::vector<Quantity> q;
  // The name serves as the label too, and the empty text means that no standard name is given.
  for (int32_t k = 0; k < NPARAM; ++k)
    q.push_back(ranged(PARAMS[k].name, PARAMS[k].name, PARAMS[k].unit, PARAMS[k].long_name, "",
                       parameter_range(k)));
  return q;
}

std::vector<Quantity> basin_param() {
  // The three additions follow the shared parameters in the order in which the basin's settings
  // hold them, param[22] to param[24]. In the point model the same three are site values, checked
  // against the same ranges.
  std::vector<Quantity> q = point_param();
  q.push_back(ranged("df", "df", "1", "snowfall multiplier (drift factor)", "", ranges::df));
  q.push_back(ranged("qg", "qg", FLUX, "ground heat flux into the snow", "", ranges::qg));
  q.push_back(ranged("aep", "aep", "m", "albedo extinction depth", "", ranges::aep));
  return q;
}

// The first five follow the point settings' site array; slope, azi and lat come after them because
// they are separate fields there.
std::vector<Quantity> point_site() {
  return {
      ranged("fc", "fc", "1", "forest cover fraction", "", ranges::fc),
      ranged("df", "df", "1", "snowfall multiplier (drift factor)", "", ranges::df),
      ranged("apr", "apr", "Pa", "air pressure", "surface_air_pressure", ranges::apr),
      ranged("qg", "qg", FLUX, "ground heat flux into the snow", "", ranges::qg),
      ranged("aep", "aep", "m", "albedo extinction depth", "", ranges::aep),
      ranged("slope", "slope", "degree", "slope angle", "", ranges::slope),
      ranged("azi", "azi", "degree", "azimuth of the slope, clockwise from north", "",
             ranges::azi),
      ranged("lat", "lat", "degree_north", "latitude", "latitude", ranges::lat),
  };
}

std::vector<Quantity> basin_site() {
  // Wide enough for both ways of counting: 250 and -110 name the same meridian and both pass. The
  // usual range equals the hard one, so no longitude is reported as merely unusual. Only the
  // numbers of this local go into the entries.
  const PhysicalRange longitude{-360, 360, false, false, -360, 360, "a longitude", "degrees"};
  // The order is that of the basin's site array, where for example lapse is site[6].
  return {
      ranged("fc", "fc", "1", "forest cover fraction", "", ranges::fc),
      ranged("elev", "elev", "m", "mean elevation of the basin", "", basin_ranges::elevation),
      ranged("lat", "lat", "degree_north", "latitude", "latitude", ranges::lat),
      ranged("lon", "lon", "degree", "longitude of the basin (the clock shift to solar time)", "",
             longitude),
      ranged("lon_ref", "lon_ref", "degree", "longitude of the clock's time zone", "", longitude),
      ranged("station_elev", "station_elev", "m",
             "elevation of the temperature and humidity station", "",
             basin_ranges::station_elevation),
      ranged("lapse", "lapse", "K m-1", "air-temperature lapse rate", "", basin_ranges::lapse),
      ranged("slope", "slope", "degree", "slope angle", "", ranges::slope),
      ranged("azi", "azi", "degree", "azimuth of the slope, clockwise from north", "",
             ranges::azi),
  };
}

}  // namespace

// The output lists are copied into vectors so that one array can hold all nine tables.
std::span<const Quantity> schema(Table table) {
  // Built once, at the first call (thread-safe), from the checks' own bounds.
  static const std::vector<Quantity> tables[] = {
      point_forcing(),
      basin_forcing(),
      point_param(),
      basin_param(),
      point_site(),
      basin_site(),
      {outputs::POINT_OUTPUT.begin(), outputs::POINT_OUTPUT.end()},
      {outputs::BASIN_MAIN.begin(), outputs::BASIN_MAIN.end()},
      {outputs::BASIN_DETAIL.begin(), outputs::BASIN_DETAIL.end()}};
  // The enum's value is the index, unchecked: the list above must keep the order of Table, counted
  // from 0, and a new table needs its place in both.
  return tables[static_cast<int>(table)];
}

// Compares the whole name, not the label: in the point forcing "ta" is found and "Ta(C)" is not.
// Returns null when nothing matches, so a caller must test the result before using it.
const Quantity* find_quantity(Table table, std::string_view name) {
  for (const Quantity& q : schema(table))
    if (q.name == name) return &q;
  return nullptr;
}

}  // namespace snowsuite
