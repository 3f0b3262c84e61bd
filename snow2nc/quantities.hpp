#pragma once
// What the values of each model output file are: for every value after the
// record's date (Year, Month, Day, Hour, which become the time coordinate),
// the label the tables put over it, a NetCDF variable name, UDUNITS units,
// a long name and, where CF has one, a standard name.

#include <cstdint>
#include <span>
#include <string_view>

struct Quantity {
  const char* label;          // the table label: "Ta(C)"
  const char* name;           // the NetCDF variable: "Ta"
  const char* units;          // "degC"
  const char* long_name;      // "air temperature"
  const char* standard_name;  // "air_temperature", or "" when CF has none
};

struct OutputKind {
  const char* kind;       // "point", "basin", "basinfull": the first argument of snow2nc
  const char* program;    // the model that writes it
  const char* title;      // the file's title
  const char* time_name;  // the time coordinate's long name
  int32_t values;         // values per record, the date included
  std::span<const Quantity> quantities;  // values 5 to `values`
};

// The kind named on the command line, or nullptr.
const OutputKind* output_kind(std::string_view kind);

// The kinds, for the usage message: "point, basin or basinfull".
const char* output_kinds();
