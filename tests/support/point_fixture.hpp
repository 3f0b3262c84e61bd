#pragma once
// A small snowpoint run that the converters' tests turn into tables and
// NetCDF files, to see the model's own numbers come through.

#include <string>

#include "folder.hpp"

namespace testing_support {

// Copies master.txt, param.dat, site.dat and coef.dat of the fixture folder
// `fixture` into `dir`, writes forcing.dat of five hourly steps from 23 March
// 2003, 21 h (-4 C, 1 mm of precipitation an hour), and runs `snowpoint` on
// master.txt there. Its output, point.out, is stamped at the end of each step:
// 22 h and 23 h of 23 March, then 0, 1 and 2 h of 24 March.
Outcome run_five_point_steps(const Folder& dir, const std::string& snowpoint,
                             const std::string& fixture);

}  // namespace testing_support
