#pragma once
// The one schema of every quantity the models read or write: the forcing, the
// parameters, the site values, the point output, the basin's main and
// detailed output. Each quantity has
//   name           the short name of pandas columns and NetCDF variables: "swe"
//   label          the table converters' column label: "SWE(m)"
//   unit           "m" ("1" for a fraction or a number without unit, as CF writes it)
//   long_name      "snow water equivalent"
//   standard_name  the CF standard name, "" where there is none
//   low, high      beyond these (open when low_open/high_open) the value cannot be
//                  physical and the input checks stop the run; +-inf: no bound
//   usual_low, usual_high  beyond these it is unusual (a warning)
// Output quantities carry no bounds (all infinite). The tables are in the
// order of the file's values (record order for outputs).

#include <cstdint>
#include <span>
#include <string_view>

namespace snowsuite {

struct Quantity {
  std::string_view name, label, unit, long_name, standard_name;
  double low, high;
  bool low_open, high_open;
  double usual_low, usual_high;
};

enum class Table {
  point_forcing,  // the point forcing record: 9 values
  basin_forcing,  // the basin forcing record: 7 values
  point_param,    // the point parameter file: 22 values
  basin_param,    // the basin parameter file: 25 values
  point_site,     // the point site file: 5 values, then slope azi lat
  basin_site,     // the basin site file: 9 values
  point_output,   // the point output, one step: 36 values (pointtable's columns)
  basin_main,     // the basin main output, one step: 29 values (basintable's columns)
  basin_detail,   // the basin detailed output, one sub-step: 44 values (basinfulltable's)
};

std::span<const Quantity> schema(Table table);
// The quantity of that name in the table, or nullptr.
const Quantity* find_quantity(Table table, std::string_view name);

}  // namespace snowsuite
