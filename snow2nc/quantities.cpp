#include "quantities.hpp"

#include <vector>

#include "record_lengths.hpp"
#include "snowsuite/schema.hpp"

namespace {

// The quantities of one output after its date (year, month, day, hour, which
// become the time coordinate), from the model library's schema of every
// quantity, which names them alike for the tables, NetCDF and Python.
std::vector<Quantity> after_the_date(snowsuite::Table table) {
  std::vector<Quantity> q;
  for (const snowsuite::Quantity& s : snowsuite::schema(table).subspan(4))
    // The schema's texts are string literals: their data end in a NUL.
    q.push_back({s.label.data(), s.name.data(), s.unit.data(), s.long_name.data(),
                 s.standard_name.data()});
  return q;
}

const std::vector<OutputKind>& kinds() {
  static const std::vector<Quantity> point = after_the_date(snowsuite::Table::point_output);
  static const std::vector<Quantity> basin = after_the_date(snowsuite::Table::basin_main);
  static const std::vector<Quantity> basinfull = after_the_date(snowsuite::Table::basin_detail);
  static const std::vector<OutputKind> all = {
      {"point", "snowpoint", "snowpoint output: the snowpack at one point",
       "end of the model step", NPOINTSTEP, point},
      {"basin", "snowbasin", "snowbasin main output: the snowpack of a basin",
       "end of the forcing step", NMAIN, basin},
      {"basinfull", "snowbasin",
       "snowbasin detailed output: the core sub-steps on the snow-covered part of a basin",
       "end of the core sub-step, on the sub-step clock (solar time)", NDETAILGROUP, basinfull},
  };
  return all;
}

}  // namespace

const OutputKind* output_kind(std::string_view kind) {
  for (const OutputKind& k : kinds())
    if (kind == k.kind) return &k;
  return nullptr;
}

const char* output_kinds() { return "point, basin or basinfull"; }
