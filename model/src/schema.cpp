// The schema: every quantity the models read or write. The bounds of the
// inputs are those the start-up and forcing checks use (physical_ranges,
// impossible_values): the table refers to them, so the two cannot disagree.
// The outputs' names, units, long names and standard names are those of the
// NetCDF files; their labels those of the table converters.

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "arrays.hpp"
#include "basin/startup.hpp"
#include "impossible_values.hpp"
#include "physical_ranges.hpp"
#include "snowsuite/schema.hpp"

namespace snowsuite {

namespace {

constexpr double INF = std::numeric_limits<double>::infinity();

// Energy fluxes are in kJ/m2/hr (1 W/m2 = 3.6 kJ m-2 h-1), positive toward
// the snow; water in metres of water, rates in metres per hour.
constexpr std::string_view FLUX = "kJ m-2 h-1";
constexpr std::string_view RATE = "m h-1";

// A quantity without bounds (an output, or an input that can take any value).
Quantity free(std::string_view name, std::string_view label, std::string_view unit,
              std::string_view long_name, std::string_view standard_name = "") {
  return {name, label, unit, long_name, standard_name, -INF, INF, false, false, -INF, INF};
}

// An input with the bounds of its start-up check.
Quantity ranged(std::string_view name, std::string_view label, std::string_view unit,
                std::string_view long_name, std::string_view standard_name,
                const PhysicalRange& r) {
  return {name,   label,       unit,        long_name,   standard_name, r.low,
          r.high, r.low_open, r.high_open, r.usual_low, r.usual_high};
}

// A forcing quantity with the limits of the forcing checks: beyond `low`,
// `high` no weather gives it; beyond the usual ones it is unusual.
Quantity forcing(std::string_view name, std::string_view label, std::string_view unit,
                 std::string_view long_name, std::string_view standard_name, double low,
                 double high, double usual_low, double usual_high) {
  return {name, label, unit, long_name, standard_name, low, high, false, false, usual_low,
          usual_high};
}

std::vector<Quantity> point_forcing() {
  using namespace limits;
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
  q.resize(7);  // ta prec ws rh dtr qsi qnet
  // A negative wind speed marks a missing one (the model takes 2 m/s), and the
  // dew point needs a relative humidity above 0.
  q[2].low = -INF;
  q[2].usual_low = -INF;
  q[3].low_open = true;
  return q;
}

// The core's parameters: names, labels, units and long names.
struct ParamText {
  std::string_view name, unit, long_name;
};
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
  for (int32_t k = 0; k < NPARAM; ++k)
    q.push_back(ranged(PARAMS[k].name, PARAMS[k].name, PARAMS[k].unit, PARAMS[k].long_name, "",
                       parameter_range(k)));
  return q;
}

std::vector<Quantity> basin_param() {
  std::vector<Quantity> q = point_param();
  q.push_back(ranged("df", "df", "1", "snowfall multiplier (drift factor)", "", ranges::df));
  q.push_back(ranged("qg", "qg", FLUX, "ground heat flux into the snow", "", ranges::qg));
  q.push_back(ranged("aep", "aep", "m", "albedo extinction depth", "", ranges::aep));
  return q;
}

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
  const PhysicalRange longitude{-360, 360, false, false, -360, 360, "a longitude", "degrees"};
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

std::vector<Quantity> date_quantities() {
  return {free("year", "Year", "1", "year at the end of the step"),
          free("month", "Month", "1", "month at the end of the step"),
          free("day", "Day", "1", "day at the end of the step"),
          free("hour", "Hour", "h", "hour of the day at the end of the step")};
}

// The inputs of a step and the core's detailed record, which snowpoint's
// output and snowbasin's detailed output share; `basin` gives the detailed
// output's long names where the point's would mislead.
std::vector<Quantity> core_quantities(bool basin) {
  const auto q = [&](std::string_view name, std::string_view label, std::string_view unit,
                     std::string_view point_long, std::string_view standard,
                     std::string_view basin_long = "") {
    return free(name, label, unit, basin && !basin_long.empty() ? basin_long : point_long,
                standard);
  };
  return {
      q("ATF_BC", "ATF-BC", "1", "atmospheric transmission factor (Bristow-Campbell)", ""),
      q("HRI", "HRI", "1", "radiation index of the sloping surface over the step", "",
        "radiation index of the sloping surface over the sub-step"),
      q("Ta", "Ta(C)", "degC", "air temperature", "air_temperature",
        "air temperature of the sub-step on the basin"),
      q("P", "P(m/hr)", RATE, "precipitation rate, rain and snow, water equivalent",
        "lwe_precipitation_rate", "precipitation rate, water equivalent"),
      q("Ws", "Ws(m/s)", "m s-1", "wind speed", "wind_speed"),
      q("RH", "RH", "1", "relative humidity", "relative_humidity",
        "relative humidity on the basin"),
      q("Qsi", "Qsi(kJ/m2/hr)", FLUX,
        "incoming shortwave radiation on the slope (net radiation when irad is 3 or more)", "",
        "incoming shortwave radiation on the slope (net radiation with radiation option 2 or "
        "more)"),
      q("Qli", "Qli(kJ/m2/hr)", FLUX, "incoming longwave radiation (0 when irad is 3 or more)",
        "", "incoming longwave radiation (net radiation with radiation option 2 or more)"),
      q("CosZen", "Cos(Zen)", "1", "step-mean cosine of the illumination angle on the slope", ""),
      q("Ub", "Ub(kJ/m2)", "kJ m-2",
        "energy content of the snow and the thermally active ground layer, relative to ice at 0 "
        "C",
        "", "energy content of the snow-covered area after the core step"),
      q("SWE", "SWE(m)", "m", "snow water equivalent", "lwe_thickness_of_surface_snow_amount",
        "snow water equivalent of the snow-covered area"),
      q("tausn", "tausn", "1", "dimensionless age of the snow surface", ""),
      q("Prain", "Prain(m/hr)", RATE, "rain rate", ""),
      q("Psnow", "Psnow(m/hr)", RATE,
        "snowfall rate after the snowfall multiplier, water equivalent", "",
        "snowfall rate after the snowfall multiplier"),
      q("Albedo", "Albedo", "1", "albedo of the snow surface in the step", "surface_albedo",
        "albedo of the snow surface in the sub-step"),
      q("Qh", "Qh(kJ/m2/hr)", FLUX, "sensible heat flux toward the snow",
        "surface_downward_sensible_heat_flux"),
      q("Qe", "Qe(kJ/m2/hr)", FLUX, "latent heat flux toward the snow",
        "surface_downward_latent_heat_flux"),
      q("E", "E(m)", RATE, "sublimation rate (positive: a loss)", ""),
      q("Melt", "Melt(m/hr)", RATE, "melt outflow rate", ""),
      q("Qm", "Qm(kJ/m2/hr)", FLUX, "heat carried off by the melt outflow (positive: a loss)", ""),
      q("Q", "Q(kJ/m2/hr)", FLUX, "net energy flux into the snow", ""),
      q("dMdt", "dM/dt(m/hr)", RATE, "rate of change of the snow water equivalent", ""),
      q("Tave", "Tave(C)", "degC",
        "average temperature of the snow and the thermally active ground layer", ""),
      q("Ts", "Ts(C)", "degC", "snow surface temperature", "surface_temperature"),
      q("CumP", "CumP(m)", "m",
        "cumulative precipitation, rain and snow after the snowfall multiplier", "",
        "precipitation of the sub-step on the snow-covered area"),
      q("CumE", "CumE(m)", "m", "cumulative sublimation", "",
        "sublimation of the sub-step from the snow-covered area"),
      q("CumMelt", "CumMelt(m)", "m", "cumulative melt outflow", "",
        "melt outflow of the sub-step from the snow-covered area"),
      q("NetRad", "NetRad(kJ/m2/hr)", FLUX, "net radiation",
        "surface_net_downward_radiative_flux"),
      q("Smelt", "Smelt(m/hr)", RATE, "surface melt rate", ""),
      q("refDep", "refDep(m)", "m", "depth of the refreezing front", ""),
      q("totRefDep", "totRefDep(m)", "m", "total refreezing depth", ""),
  };
}

std::vector<Quantity> point_output() {
  std::vector<Quantity> q = date_quantities();
  for (const Quantity& c : core_quantities(false)) q.push_back(c);
  q.push_back(free("MassError", "MassError(m)", "m",
                   "mass balance error: start water equivalent + CumP - CumMelt - CumE - SWE"));
  return q;
}

std::vector<Quantity> basin_main() {
  std::vector<Quantity> q = date_quantities();
  const Quantity own[] = {
      free("surfacewaterinput", "surfacewaterinput", RATE,
           "basin surface water input (melt outflow and rain reaching the ground), mean over the "
           "step"),
      free("snowevaporation", "snowevaporation", RATE, "basin sublimation, mean over the step"),
      free("areafractionsnow", "areafractionsnow", "1",
           "snow-covered fraction of the basin, mean over the sub-steps"),
      free("cump", "cump", "m", "cumulative basin precipitation"),
      free("cume", "cume", "m", "cumulative basin sublimation"),
      free("cummr", "cummr", "m", "cumulative basin surface water input"),
      free("ERRMBAL", "ERRMBAL", "m",
           "mass balance error: start water equivalent + cump - cummr - cume - W"),
      free("U", "U(kJ/m2)", "1",
           "energy content in normalised form: a temperature (C) when negative or when the basin "
           "holds no snow, the liquid-water fraction of the snow when positive"),
      free("W", "W(m)", "m", "basin-average snow water equivalent (BAW)"),
      free("tausn", "tausn", "1", "dimensionless age of the snow surface"),
      free("refdepth", "refdepth", "m", "depth of the refreezing front"),
      free("totalrefdepth", "totalrefdepth", "m", "total refreezing depth"),
      free("Wmax", "Wmax", "m", "largest basin water equivalent of the current accumulation"),
      free("areafrac", "areafrac", "1", "snow-covered fraction of the basin after the step"),
      free("meltflag", "meltflag", "1",
           "1: the covered fraction follows the depletion curve; 0: fresh snow on an older pack"),
      free("Wtgt", "Wtgt", "m", "basin water equivalent before the current fresh snowfall"),
      free("Wtgtmax", "Wtgtmax", "m", "largest basin water equivalent since that snowfall began"),
      free("Aftgt", "Aftgt", "1", "snow-covered fraction before that snowfall"),
      free("TA", "TA(C)", "degC", "air temperature at the station", "air_temperature"),
      free("P", "P(m/hr)", RATE, "precipitation rate, water equivalent",
           "lwe_precipitation_rate"),
      free("WS", "WS(m/s)", "m s-1", "wind speed (negative: replaced by 2 m/s in the model)"),
      free("Td", "Td(C)", "degC", "dew point temperature at the station",
           "dew_point_temperature"),
      free("dtr", "dtr(C)", "K", "diurnal temperature range"),
      free("qsiobs", "qsiobs(kj/m2/hr)", FLUX, "measured incoming shortwave radiation"),
      free("qnetob", "qnetob(kj/m2/hr)", FLUX, "measured net radiation"),
  };
  for (const Quantity& o : own) q.push_back(o);
  return q;
}

std::vector<Quantity> basin_detail() {
  std::vector<Quantity> q = date_quantities();
  for (const Quantity& c : core_quantities(true)) q.push_back(c);
  const Quantity own[] = {
      free("BAW", "BAW", "m", "basin-average snow water equivalent after the sub-step"),
      free("Afrac", "Afrac", "1", "snow-covered fraction of the basin in force during the sub-step"),
      free("meltflag", "meltflag", "1",
           "1: the covered fraction follows the depletion curve; 0: fresh snow on an older pack"),
      free("Wtgt", "Wtgt", "m", "basin water equivalent before the current fresh snowfall"),
      free("Wtgtmax", "Wtgtmax", "m", "largest basin water equivalent since that snowfall began"),
      free("Wmax", "Wmax", "m", "largest basin water equivalent of the current accumulation"),
      free("Aftgt", "Aftgt", "1", "snow-covered fraction before that snowfall"),
      free("BaSwin", "BaSwin", "m", "basin surface water input of the sub-step"),
      free("BaSub", "BaSub", "m", "basin sublimation of the sub-step"),
  };
  for (const Quantity& o : own) q.push_back(o);
  return q;
}

}  // namespace

std::span<const Quantity> schema(Table table) {
  // Built once, at the first call (thread-safe), from the checks' own bounds.
  static const std::vector<Quantity> tables[] = {
      point_forcing(), basin_forcing(), point_param(), basin_param(), point_site(),
      basin_site(),    point_output(),  basin_main(),  basin_detail()};
  return tables[static_cast<int>(table)];
}

const Quantity* find_quantity(Table table, std::string_view name) {
  for (const Quantity& q : schema(table))
    if (q.name == name) return &q;
  return nullptr;
}

}  // namespace snowsuite
