#include "physical_ranges.hpp"

#include "arrays.hpp"
#include "errors.hpp"
#include "impossible_values.hpp"
#include "record_writer.hpp"

namespace {

constexpr double NONE = UNBOUNDED;

std::string with_unit(real v, const char* unit) {
  return format_real(v) + (*unit ? std::string(" ") + unit : "");
}

// "above 0 kJ/kg/K", "within -90 to 90 degrees", "above 0 and below 917 kg/m3"
std::string allowed(const PhysicalRange& r) {
  const bool has_low = r.low > -NONE, has_high = r.high < NONE;
  const std::string low = std::string(r.low_open ? "above " : "at least ") + format_real(r.low);
  const std::string high = std::string(r.high_open ? "below " : "at most ") + format_real(r.high);
  if (has_low && has_high && !r.low_open && !r.high_open)
    return "within " + format_real(r.low) + " to " + with_unit(r.high, r.unit);
  if (has_low && has_high) return low + " and " + high + (*r.unit ? std::string(" ") + r.unit : "");
  return (has_low ? low : high) + (*r.unit ? std::string(" ") + r.unit : "");
}

bool possible(real v, const PhysicalRange& r) {
  const bool above_low = r.low_open ? v > r.low : v >= r.low;
  const bool below_high = r.high_open ? v < r.high : v <= r.high;
  return above_low && below_high;
}

struct NamedRange {
  const char* name;
  PhysicalRange range;
};

// The core's parameters, in their order. The impossible bounds are where the
// physics has no meaning (a density, heat capacity, depth or conductivity of
// 0, an albedo or fraction beyond 0..1, an emissivity above 1, snow as dense
// as ice, which leaves it no pores); the usual ones span the values of snow,
// soils and the literature with room to spare.
const NamedRange PARAMETERS[NPARAM] = {
    {"train",
     {-NONE, NONE, false, false, -5, 10, "the temperature at and above which precipitation is rain",
      "C"}},
    {"tsnow",
     {-NONE, NONE, false, false, -10, 5, "the temperature at and below which precipitation is snow",
      "C"}},
    {"es", {0, 1, true, false, 0.9, 1, "the emissivity of snow", ""}},
    {"cg", {0, NONE, true, false, 0.5, 4.2, "the specific heat of the ground layer", "kJ/kg/K"}},
    {"z", {0, NONE, true, false, 0.5, 50, "the measurement height", "m"}},
    {"zo", {0, NONE, true, false, 0, 2, "the roughness length", "m"}},
    {"rho", {0, 917, true, true, 50, 700, "the snow density", "kg/m3"}},
    {"rhog", {0, NONE, true, false, 500, 3000, "the density of the ground layer", "kg/m3"}},
    {"lc", {0, 1, false, true, 0, 0.2, "the liquid water holding capacity of snow", ""}},
    {"ksat",
     {0, NONE, true, false, 1, 200, "the saturated hydraulic conductivity of snow", "m/hr"}},
    {"de", {0, NONE, true, false, 0.01, 2, "the depth of the ground layer", "m"}},
    {"abg", {0, 1, false, false, 0, 1, "the albedo of bare ground", ""}},
    {"avo", {0, 1, false, false, 0.5, 1, "the visible albedo of new snow", ""}},
    {"anir0", {0, 1, false, false, 0.3, 1, "the near-infrared albedo of new snow", ""}},
    {"ksnow", {0, NONE, true, false, 0.1, 10, "the thermal conductivity of snow", "kJ/m/K/hr"}},
    {"kground",
     {0, NONE, true, false, 0.1, 20, "the thermal conductivity of the ground", "kJ/m/K/hr"}},
    // A wave slower than the daily one: its frequency is below 2 pi / 24.
    {"wlow",
     {0, NONE, true, false, 0, 0.261799, "the frequency of the slow temperature wave", "rad/hr"}},
    {"ddfac", {0, NONE, true, false, 0.1, 10, "the damping depth factor", ""}},
    {"fstab", {0, NONE, false, false, 0, 1, "the stability correction parameter", ""}},
    {"tg", {-NONE, NONE, false, false, -20, 30, "the deep-ground temperature", "C"}},
    {"dnewsnow", {0, NONE, false, false, 0, 0.1, "the snowfall that renews the surface", "m"}},
    {"fsmelt", {0, 1, false, false, 0, 1, "the share of the surface melt that leaves at once", ""}},
};

std::string label(int32_t index) {
  return std::string(PARAMETERS[index].name) + " (value " + std::to_string(index + 1) + ")";
}

}  // namespace

const PhysicalRange& parameter_range(int32_t index) { return PARAMETERS[index].range; }

std::string check_range(const std::string& file, int32_t line, const std::string& label, real value,
                        const PhysicalRange& r) {
  const std::string what = label + " = " + format_real(value);
  if (!possible(value, r))
    throw InputError(file, line, what + ": " + r.meaning + " must be " + allowed(r));
  if (value >= r.usual_low && value <= r.usual_high) return "";
  return "Warning ! " + file + (line > 0 ? " line " + std::to_string(line) : std::string()) +
         ": " + what + " is unusual for " +
         r.meaning + " (usually " + format_real(r.usual_low) + " to " +
         with_unit(r.usual_high, r.unit) + "); the run uses it";
}

std::vector<std::string> check_core_parameters(const std::string& file,
                                               std::span<const int32_t> lines,
                                               std::span<const real> p) {
  std::vector<std::string> warnings;
  for (int32_t k = 0; k < NPARAM; ++k) {
    std::string w = check_range(file, lines[k], label(k), p[k], PARAMETERS[k].range);
    if (!w.empty()) warnings.push_back(std::move(w));
  }
  const auto named = [&](int32_t k) { return label(k) + " = " + format_real(p[k]); };
  if (!(p[TRAIN] > p[TSNOW]))
    throw InputError(file, lines[TRAIN], named(TRAIN) + " must be greater than " + named(TSNOW));
  if (!(p[Z] > p[ZO]))
    throw InputError(file, lines[Z], named(Z) + " must be greater than " + named(ZO));
  return warnings;
}

namespace ranges {
const PhysicalRange fc{0, 1, false, false, 0, 1, "the forest cover fraction", ""};
const PhysicalRange df{0, NONE, false, false, 0.3, 3, "the snowfall multiplier", ""};
// The air holds 20000 Pa at 12 km, above every summit (Everest's 31000 to
// 34000), and no weather at sea level reaches 110000 Pa: beyond these the
// pressure is in another unit (hPa, kPa).
const PhysicalRange apr{20000, 110000, false, false, 30000, 107000, "the air pressure", "Pa"};
// A ground heat flux beyond what any radiation could drive through the ground
// is impossible, as it is for a measured one in the forcing (a flux of 1e30
// would take the pack below absolute zero in its first step).
const PhysicalRange qg{-limits::qgmax_impossible,
                       limits::qgmax_impossible,
                       false,
                       false,
                       -50,
                       50,
                       "the ground heat flux",
                       "kJ/m2/hr"};
const PhysicalRange aep{0, NONE, false, false, 0, 1, "the albedo extinction depth", "m"};
// The radiation index refers the sun on the slope to a unit of horizontal
// area, dividing by cos(slope): near a vertical wall it grows without bound
// (89.99 degrees gives 18.9 million kJ/m2/hr of shortwave). Beyond 60 degrees
// snow no longer lies, and the sun at normal incidence, io / cos(slope),
// would come near the most shortwave the forcing may hold (10000 kJ/m2/hr).
// Slopes beyond 45 degrees hold little snow.
const PhysicalRange slope{0, 60, false, false, 0, 45, "the slope", "degrees"};
const PhysicalRange azi{-NONE,    NONE, false, false, -360, 360, "the azimuth of the slope",
                        "degrees"};
const PhysicalRange lat{-90, 90, false, false, -90, 90, "the latitude", "degrees"};
const PhysicalRange w0{0, NONE, false, false, 0, 10, "the initial water equivalent", "m"};
// The surface ages by at most 0.00828 an hour (at 0 C): about 73 in a year. A
// million is more than a hundred centuries of it, and beyond some 1e7 the
// albedo's age factor tausn / (1 + tausn) no longer differs from 1 in a real.
const PhysicalRange tausn0{0, 1e6, false, false, 0, 100, "the initial age of the snow surface", ""};
}  // namespace ranges
