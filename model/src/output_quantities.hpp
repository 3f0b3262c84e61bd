/*
 * Builds, at compile time, the column descriptions of three outputs: the point output and the
 * basin's main and detailed outputs. Rows shared by outputs are written once, the date for all
 * three and the core's quantities for the point and detailed outputs, and each output adds its own
 * rows behind them. Position is the only link between a description and the value it describes, so
 * a row added, removed or moved here needs the same change in the record that is written. The
 * finished arrays have static storage and their texts are literals, so views of them stay valid
 * for the whole program.
 */
#pragma once
// The quantities of the models' output files, in record order: what the
// schema gives for them and what the table converters write over their
// columns, from this one table. Outputs carry no bounds.

#include <array>
#include <cstddef>
#include <limits>
#include <string_view>

#include "snowsuite/schema.hpp"

namespace snowsuite::outputs {

// As a bound this means no limit, since no finite value lies beyond it.
inline constexpr double INF = std::numeric_limits<double>::infinity();

// Energy fluxes are in kJ/m2/hr (1 W/m2 = 3.6 kJ m-2 h-1), positive toward
// the snow; water in metres of water, rates in metres per hour.
inline constexpr std::string_view FLUX = "kJ m-2 h-1";
// A rate times the step in hours gives a depth: 0.002 m/hr over a 3-hour step is 0.006 m of water.
inline constexpr std::string_view RATE = "m h-1";

// Fills a Quantity whose four bounds are infinite, which leaves the two open flags without effect.
// The initialiser is positional, so it must follow the field order of Quantity; the texts are all
// string views, and two of them swapped would still compile.
constexpr Quantity free(std::string_view name, std::string_view label, std::string_view unit,
                        std::string_view long_name, std::string_view standard_name = "") {
  return {name, label, unit, long_name, standard_name, -INF, INF, false, false, -INF, INF};
}

// A quantity of snowpoint's output and snowbasin's detailed output both: the
// inputs of a step and the core's detailed record. The detailed output holds
// them for a core sub-step on the snow-covered area, and its long name says
// so where the point's would mislead.
struct CoreQuantity {
  // An empty basin_long_name means that long_name serves both outputs. It is the last field, so a
  // row that sets it must also write out its standard name, even as "".
  std::string_view name, label, unit, long_name, standard_name, basin_long_name = "";
};

// The order is that of the records: the transmission factor and HRI, then the 7 forcing values
// from Ta to CosZen, then the 22 detail values from Ub to totRefDep, 31 in all. The separate basin
// texts carry real differences. Net radiation begins at option 3 for the point but at option 2 for
// the basin, and there Qli holds it instead of 0. CumP, CumE and CumMelt are running totals for
// the point but amounts of one sub-step in the detailed output.
inline constexpr CoreQuantity CORE[] = {
    {"ATF_BC", "ATF-BC", "1", "atmospheric transmission factor (Bristow-Campbell)", ""},
    {"HRI", "HRI", "1", "radiation index of the sloping surface over the step", "",
        "radiation index of the sloping surface over the sub-step"},
    {"Ta", "Ta(C)", "degC", "air temperature", "air_temperature",
        "air temperature of the sub-step on the basin"},
    {"P", "P(m/hr)", RATE, "precipitation rate, rain and snow, water equivalent",
        "lwe_precipitation_rate", "precipitation rate, water equivalent"},
    {"Ws", "Ws(m/s)", "m s-1", "wind speed", "wind_speed"},
    {"RH", "RH", "1", "relative humidity", "relative_humidity",
        "relative humidity on the basin"},
    {"Qsi", "Qsi(kJ/m2/hr)", FLUX,
        "incoming shortwave radiation on the slope (net radiation when irad is 3 or more)", "",
        "incoming shortwave radiation on the slope (net radiation with radiation option 2 or "
        "more)"},
    {"Qli", "Qli(kJ/m2/hr)", FLUX, "incoming longwave radiation (0 when irad is 3 or more)",
        "", "incoming longwave radiation (net radiation with radiation option 2 or more)"},
    {"CosZen", "Cos(Zen)", "1", "step-mean cosine of the illumination angle on the slope", ""},
    {"Ub", "Ub(kJ/m2)", "kJ m-2",
        "energy content of the snow and the thermally active ground layer, relative to ice at 0 "
        "C",
        "", "energy content of the snow-covered area after the core step"},
    {"SWE", "SWE(m)", "m", "snow water equivalent", "lwe_thickness_of_surface_snow_amount",
        "snow water equivalent of the snow-covered area"},
    {"tausn", "tausn", "1", "dimensionless age of the snow surface", ""},
    {"Prain", "Prain(m/hr)", RATE, "rain rate", ""},
    {"Psnow", "Psnow(m/hr)", RATE,
        "snowfall rate after the snowfall multiplier, water equivalent", "",
        "snowfall rate after the snowfall multiplier"},
    {"Albedo", "Albedo", "1", "albedo of the snow surface in the step", "surface_albedo",
        "albedo of the snow surface in the sub-step"},
    {"Qh", "Qh(kJ/m2/hr)", FLUX, "sensible heat flux toward the snow",
        "surface_downward_sensible_heat_flux"},
    {"Qe", "Qe(kJ/m2/hr)", FLUX, "latent heat flux toward the snow",
        "surface_downward_latent_heat_flux"},
    {"E", "E(m)", RATE, "sublimation rate (positive: a loss)", ""},
    {"Melt", "Melt(m/hr)", RATE, "melt outflow rate", ""},
    {"Qm", "Qm(kJ/m2/hr)", FLUX, "heat carried off by the melt outflow (positive: a loss)", ""},
    {"Q", "Q(kJ/m2/hr)", FLUX, "net energy flux into the snow", ""},
    {"dMdt", "dM/dt(m/hr)", RATE, "rate of change of the snow water equivalent", ""},
    {"Tave", "Tave(C)", "degC",
        "average temperature of the snow and the thermally active ground layer", ""},
    {"Ts", "Ts(C)", "degC", "snow surface temperature", "surface_temperature"},
    {"CumP", "CumP(m)", "m",
        "cumulative precipitation, rain and snow after the snowfall multiplier", "",
        "precipitation of the sub-step on the snow-covered area"},
    {"CumE", "CumE(m)", "m", "cumulative sublimation", "",
        "sublimation of the sub-step from the snow-covered area"},
    {"CumMelt", "CumMelt(m)", "m", "cumulative melt outflow", "",
        "melt outflow of the sub-step from the snow-covered area"},
    {"NetRad", "NetRad(kJ/m2/hr)", FLUX, "net radiation",
        "surface_net_downward_radiative_flux"},
    {"Smelt", "Smelt(m/hr)", RATE, "surface melt rate", ""},
    {"refDep", "refDep(m)", "m", "depth of the refreezing front", ""},
    {"totRefDep", "totRefDep(m)", "m", "total refreezing depth", ""},
};

// The stamp is the end of the step, and hours run from 0 to below 24: a 3-hour step that starts at
// hour 21 is stamped hour 0 of the next day.
inline constexpr Quantity DATE[] = {
    free("year", "Year", "1", "year at the end of the step"),
    free("month", "Month", "1", "month at the end of the step"),
    free("day", "Day", "1", "day at the end of the step"),
    free("hour", "Hour", "h", "hour of the day at the end of the step"),
};

// A positive error is water the balance cannot find again. With 0.100 m at the start, CumP 0.050,
// CumMelt 0.030 and CumE 0.005, a SWE of 0.115 gives 0, and a SWE of 0.114 gives 0.001 m.
inline constexpr Quantity POINT_OWN[] = {
    free("MassError", "MassError(m)", "m",
         "mass balance error: start water equivalent + CumP - CumMelt - CumE - SWE"),
};

// These rows follow BasinRecord: 7 step values to ERRMBAL, 11 state values from U to Aftgt, then 7
// station values. The first two are rates over the whole step, while cump, cume and cummr are
// depths since the start of the run. areafractionsnow and areafrac differ as well: sub-steps with
// 0.8 and 0.6 covered average to 0.7, whereas areafrac is the single value left after the step.
inline constexpr Quantity BASIN_MAIN_OWN[] = {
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

// The order is that of BasinSubRecord::basin, not of the state in the main output: Wmax comes
// after Wtgtmax here but before areafrac there. BaSwin and BaSub are depths of one sub-step, not
// rates, so 0.002 m and 0.001 m in the two halves of a 1-hour step make a mean of 0.003 m/hr in
// the main output.
inline constexpr Quantity BASIN_DETAIL_OWN[] = {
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

// The date, the core's quantities as `basin` words them, then the output's own.
template <size_t N>
constexpr std::array<Quantity, 4 + std::size(CORE) + N> with_core(bool basin,
                                                                  const Quantity (&own)[N]) {
  // The length is 4 + 31 + N, so one own row gives 36 and nine give 44. The 4 has to match the
  // rows of DATE: with more of them the loops would run past the end, which a constant expression
  // refuses to compile, and with fewer the array would end in blank entries.
  std::array<Quantity, 4 + std::size(CORE) + N> all{};
  size_t k = 0;
  for (const Quantity& d : DATE) all[k++] = d;
  // The basin's wording is taken only where a row has one: HRI then speaks of the sub-step, while
  // tausn keeps the common text. Name, label, unit and standard name are the same in both outputs.
  for (const CoreQuantity& c : CORE)
    all[k++] = free(c.name, c.label, c.unit,
                    basin && !c.basin_long_name.empty() ? c.basin_long_name : c.long_name,
                    c.standard_name);
  for (const Quantity& q : own) all[k++] = q;
  return all;
}

inline constexpr auto POINT_OUTPUT = with_core(false, POINT_OWN);
inline constexpr auto BASIN_DETAIL = with_core(true, BASIN_DETAIL_OWN);
// Built apart from with_core because the main output holds none of the core's rows: 4 date rows
// and 25 of its own make 29. The lambda is called on the spot, so the loops can fill a constant.
inline constexpr auto BASIN_MAIN = [] {
  std::array<Quantity, 4 + std::size(BASIN_MAIN_OWN)> all{};
  size_t k = 0;
  for (const Quantity& d : DATE) all[k++] = d;
  for (const Quantity& q : BASIN_MAIN_OWN) all[k++] = q;
  return all;
}();

}  // namespace snowsuite::outputs
