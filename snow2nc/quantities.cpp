#include "quantities.hpp"

#include "record_lengths.hpp"

namespace {

// Energy fluxes are in kJ/m2/hr (1 W/m2 = 3.6 kJ m-2 h-1), positive toward
// the snow; water in metres of water, rates in metres per hour.
constexpr const char* FLUX = "kJ m-2 h-1";
constexpr const char* RATE = "m h-1";

// snowpoint's output after its date: the inputs of the step, then the core's
// detailed record, then the mass balance error.
constexpr Quantity POINT[] = {
    {"ATF-BC", "ATF_BC", "1", "atmospheric transmission factor (Bristow-Campbell)", ""},
    {"HRI", "HRI", "1", "radiation index of the sloping surface over the step", ""},
    {"Ta(C)", "Ta", "degC", "air temperature", "air_temperature"},
    {"P(m/hr)", "P", RATE, "precipitation rate, rain and snow, water equivalent",
     "lwe_precipitation_rate"},
    {"Ws(m/s)", "Ws", "m s-1", "wind speed", "wind_speed"},
    {"RH", "RH", "1", "relative humidity", "relative_humidity"},
    {"Qsi(kJ/m2/hr)", "Qsi", FLUX,
     "incoming shortwave radiation on the slope (net radiation when irad is 3 or more)", ""},
    {"Qli(kJ/m2/hr)", "Qli", FLUX, "incoming longwave radiation (0 when irad is 3 or more)", ""},
    {"Cos(Zen)", "CosZen", "1", "step-mean cosine of the illumination angle on the slope", ""},
    {"Ub(kJ/m2)", "Ub", "kJ m-2",
     "energy content of the snow and the thermally active ground layer, relative to ice at 0 C",
     ""},
    {"SWE(m)", "SWE", "m", "snow water equivalent", "lwe_thickness_of_surface_snow_amount"},
    {"tausn", "tausn", "1", "dimensionless age of the snow surface", ""},
    {"Prain(m/hr)", "Prain", RATE, "rain rate", ""},
    {"Psnow(m/hr)", "Psnow", RATE, "snowfall rate after the snowfall multiplier, water equivalent",
     ""},
    {"Albedo", "Albedo", "1", "albedo of the snow surface in the step", "surface_albedo"},
    {"Qh(kJ/m2/hr)", "Qh", FLUX, "sensible heat flux toward the snow",
     "surface_downward_sensible_heat_flux"},
    {"Qe(kJ/m2/hr)", "Qe", FLUX, "latent heat flux toward the snow",
     "surface_downward_latent_heat_flux"},
    {"E(m)", "E", RATE, "sublimation rate (positive: a loss)", ""},
    {"Melt(m/hr)", "Melt", RATE, "melt outflow rate", ""},
    {"Qm(kJ/m2/hr)", "Qm", FLUX, "heat carried off by the melt outflow (positive: a loss)", ""},
    {"Q(kJ/m2/hr)", "Q", FLUX, "net energy flux into the snow", ""},
    {"dM/dt(m/hr)", "dMdt", RATE, "rate of change of the snow water equivalent", ""},
    {"Tave(C)", "Tave", "degC",
     "average temperature of the snow and the thermally active ground layer", ""},
    {"Ts(C)", "Ts", "degC", "snow surface temperature", "surface_temperature"},
    {"CumP(m)", "CumP", "m",
     "cumulative precipitation, rain and snow after the snowfall multiplier", ""},
    {"CumE(m)", "CumE", "m", "cumulative sublimation", ""},
    {"CumMelt(m)", "CumMelt", "m", "cumulative melt outflow", ""},
    {"NetRad(kJ/m2/hr)", "NetRad", FLUX, "net radiation", "surface_net_downward_radiative_flux"},
    {"Smelt(m/hr)", "Smelt", RATE, "surface melt rate", ""},
    {"refDep(m)", "refDep", "m", "depth of the refreezing front", ""},
    {"totRefDep(m)", "totRefDep", "m", "total refreezing depth", ""},
    {"MassError(m)", "MassError", "m",
     "mass balance error: start water equivalent + CumP - CumMelt - CumE - SWE", ""},
};

// snowbasin's main output after its date.
constexpr Quantity BASIN[] = {
    {"surfacewaterinput", "surfacewaterinput", RATE,
     "basin surface water input (melt outflow and rain reaching the ground), mean over the step",
     ""},
    {"snowevaporation", "snowevaporation", RATE, "basin sublimation, mean over the step", ""},
    {"areafractionsnow", "areafractionsnow", "1",
     "snow-covered fraction of the basin, mean over the sub-steps", ""},
    {"cump", "cump", "m", "cumulative basin precipitation", ""},
    {"cume", "cume", "m", "cumulative basin sublimation", ""},
    {"cummr", "cummr", "m", "cumulative basin surface water input", ""},
    {"ERRMBAL", "ERRMBAL", "m",
     "mass balance error: start water equivalent + cump - cummr - cume - W", ""},
    {"U(kJ/m2)", "U", "1",
     "energy content in normalised form: a temperature (C) when negative or when the basin holds "
     "no snow, the liquid-water fraction of the snow when positive",
     ""},
    {"W(m)", "W", "m", "basin-average snow water equivalent (BAW)", ""},
    {"tausn", "tausn", "1", "dimensionless age of the snow surface", ""},
    {"refdepth", "refdepth", "m", "depth of the refreezing front", ""},
    {"totalrefdepth", "totalrefdepth", "m", "total refreezing depth", ""},
    {"Wmax", "Wmax", "m", "largest basin water equivalent of the current accumulation", ""},
    {"areafrac", "areafrac", "1", "snow-covered fraction of the basin after the step", ""},
    {"meltflag", "meltflag", "1",
     "1: the covered fraction follows the depletion curve; 0: fresh snow on an older pack", ""},
    {"Wtgt", "Wtgt", "m", "basin water equivalent before the current fresh snowfall", ""},
    {"Wtgtmax", "Wtgtmax", "m", "largest basin water equivalent since that snowfall began", ""},
    {"Aftgt", "Aftgt", "1", "snow-covered fraction before that snowfall", ""},
    {"TA(C)", "TA", "degC", "air temperature at the station", "air_temperature"},
    {"P(m/hr)", "P", RATE, "precipitation rate, water equivalent", "lwe_precipitation_rate"},
    {"WS(m/s)", "WS", "m s-1", "wind speed (negative: replaced by 2 m/s in the model)", ""},
    {"Td(C)", "Td", "degC", "dew point temperature at the station", "dew_point_temperature"},
    {"dtr(C)", "dtr", "K", "diurnal temperature range", ""},
    {"qsiobs(kj/m2/hr)", "qsiobs", FLUX, "measured incoming shortwave radiation", ""},
    {"qnetob(kj/m2/hr)", "qnetob", FLUX, "measured net radiation", ""},
};

// snowbasin's detailed output after its date: record A and the core's record
// B of the snow-covered area (the point labels), then record C of the basin.
// The core's run totals restart at every sub-step: they are the sub-step's.
constexpr Quantity BASINFULL[] = {
    {"ATF-BC", "ATF_BC", "1", "atmospheric transmission factor (Bristow-Campbell)", ""},
    {"HRI", "HRI", "1", "radiation index of the sloping surface over the sub-step", ""},
    {"Ta(C)", "Ta", "degC", "air temperature of the sub-step on the basin", "air_temperature"},
    {"P(m/hr)", "P", RATE, "precipitation rate, water equivalent", "lwe_precipitation_rate"},
    {"Ws(m/s)", "Ws", "m s-1", "wind speed", "wind_speed"},
    {"RH", "RH", "1", "relative humidity on the basin", "relative_humidity"},
    {"Qsi(kJ/m2/hr)", "Qsi", FLUX,
     "incoming shortwave radiation on the slope (net radiation with radiation option 2 or more)",
     ""},
    {"Qli(kJ/m2/hr)", "Qli", FLUX,
     "incoming longwave radiation (net radiation with radiation option 2 or more)", ""},
    {"Cos(Zen)", "CosZen", "1", "step-mean cosine of the illumination angle on the slope", ""},
    {"Ub(kJ/m2)", "Ub", "kJ m-2", "energy content of the snow-covered area after the core step",
     ""},
    {"SWE(m)", "SWE", "m", "snow water equivalent of the snow-covered area",
     "lwe_thickness_of_surface_snow_amount"},
    {"tausn", "tausn", "1", "dimensionless age of the snow surface", ""},
    {"Prain(m/hr)", "Prain", RATE, "rain rate", ""},
    {"Psnow(m/hr)", "Psnow", RATE, "snowfall rate after the snowfall multiplier", ""},
    {"Albedo", "Albedo", "1", "albedo of the snow surface in the sub-step", "surface_albedo"},
    {"Qh(kJ/m2/hr)", "Qh", FLUX, "sensible heat flux toward the snow",
     "surface_downward_sensible_heat_flux"},
    {"Qe(kJ/m2/hr)", "Qe", FLUX, "latent heat flux toward the snow",
     "surface_downward_latent_heat_flux"},
    {"E(m)", "E", RATE, "sublimation rate (positive: a loss)", ""},
    {"Melt(m/hr)", "Melt", RATE, "melt outflow rate", ""},
    {"Qm(kJ/m2/hr)", "Qm", FLUX, "heat carried off by the melt outflow (positive: a loss)", ""},
    {"Q(kJ/m2/hr)", "Q", FLUX, "net energy flux into the snow", ""},
    {"dM/dt(m/hr)", "dMdt", RATE, "rate of change of the snow water equivalent", ""},
    {"Tave(C)", "Tave", "degC",
     "average temperature of the snow and the thermally active ground layer", ""},
    {"Ts(C)", "Ts", "degC", "snow surface temperature", "surface_temperature"},
    {"CumP(m)", "CumP", "m", "precipitation of the sub-step on the snow-covered area", ""},
    {"CumE(m)", "CumE", "m", "sublimation of the sub-step from the snow-covered area", ""},
    {"CumMelt(m)", "CumMelt", "m", "melt outflow of the sub-step from the snow-covered area", ""},
    {"NetRad(kJ/m2/hr)", "NetRad", FLUX, "net radiation", "surface_net_downward_radiative_flux"},
    {"Smelt(m/hr)", "Smelt", RATE, "surface melt rate", ""},
    {"refDep(m)", "refDep", "m", "depth of the refreezing front", ""},
    {"totRefDep(m)", "totRefDep", "m", "total refreezing depth", ""},
    {"BAW", "BAW", "m", "basin-average snow water equivalent after the sub-step", ""},
    {"Afrac", "Afrac", "1", "snow-covered fraction of the basin in force during the sub-step", ""},
    {"meltflag", "meltflag", "1",
     "1: the covered fraction follows the depletion curve; 0: fresh snow on an older pack", ""},
    {"Wtgt", "Wtgt", "m", "basin water equivalent before the current fresh snowfall", ""},
    {"Wtgtmax", "Wtgtmax", "m", "largest basin water equivalent since that snowfall began", ""},
    {"Wmax", "Wmax", "m", "largest basin water equivalent of the current accumulation", ""},
    {"Aftgt", "Aftgt", "1", "snow-covered fraction before that snowfall", ""},
    {"BaSwin", "BaSwin", "m", "basin surface water input of the sub-step", ""},
    {"BaSub", "BaSub", "m", "basin sublimation of the sub-step", ""},
};

constexpr OutputKind KINDS[] = {
    {"point", "snowpoint", "snowpoint output: the snowpack at one point", "end of the model step",
     NPOINTSTEP, POINT},
    {"basin", "snowbasin", "snowbasin main output: the snowpack of a basin",
     "end of the forcing step", NMAIN, BASIN},
    {"basinfull", "snowbasin",
     "snowbasin detailed output: the core sub-steps on the snow-covered part of a basin",
     "end of the core sub-step, on the sub-step clock (solar time)", NDETAILGROUP, BASINFULL},
};

// Every value after the date (year, month, day, hour) has its quantity.
static_assert(std::size(POINT) == NPOINTSTEP - 4);
static_assert(std::size(BASIN) == NMAIN - 4);
static_assert(std::size(BASINFULL) == NDETAILGROUP - 4);

}  // namespace

const OutputKind* output_kind(std::string_view kind) {
  for (const OutputKind& k : KINDS)
    if (kind == k.kind) return &k;
  return nullptr;
}

const char* output_kinds() { return "point, basin or basinfull"; }
