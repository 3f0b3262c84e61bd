#pragma once
// The values an input can take. Start-up checks every parameter, site value
// and initial state against them before the first step: a value that cannot
// be physical (a density of 0, an albedo above 1, a latitude of 140) is an
// error naming the file, the line, the quantity and the value, since the model
// would turn it into NaN or into a season of noise; a value that is possible
// but unusual (a snow density of 800) is one warning line, and the run goes on.

#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <vector>

#include "real.hpp"

struct PhysicalRange {
  // Beyond these the value cannot be physical; an open bound is itself
  // excluded (a density of 0).
  double low, high;
  bool low_open, high_open;
  // Beyond these it is unusual.
  double usual_low, usual_high;
  const char* meaning;  // "the specific heat of the ground layer"
  const char* unit;     // "kJ/kg/K", or "" for none
};

inline constexpr double UNBOUNDED = std::numeric_limits<double>::infinity();

// Checks `value`, read from `file` at `line` and named `label` in messages
// ("cg (value 4)"). Throws InputError when it cannot be physical:
//   "param.dat line 4: cg (value 4) = 0: the specific heat of the ground layer
//   must be above 0 kJ/kg/K"
// and returns a warning line when it is unusual ("" when it is neither):
//   "Warning ! param.dat line 7: rho (value 7) = 800 is unusual for the snow
//   density (usually 50 to 700 kg/m3); the run uses it"
std::string check_range(const std::string& file, int32_t line, const std::string& label, real value,
                        const PhysicalRange& range);

// The core's 22 parameters, read from `file` with value k on lines[k]: each
// within its range, train above tsnow (the rain-snow share divides by their
// difference) and z above zo (the wind function takes ln(z/zo)). Throws at the
// first that cannot be; returns the warnings of the unusual ones.
std::vector<std::string> check_core_parameters(const std::string& file,
                                               std::span<const int32_t> lines,
                                               std::span<const real> param);

// The range of the core's parameter `index` (ParamIndex).
const PhysicalRange& parameter_range(int32_t index);

// The ranges the two models share beyond the parameters.
namespace ranges {
extern const PhysicalRange fc, df, apr, qg, aep, slope, azi, lat;
extern const PhysicalRange w0, tausn0;  // the initial water equivalent and surface age
}  // namespace ranges
