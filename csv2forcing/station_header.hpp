#pragma once
// The header of a station file, in the layouts stations write:
//   a CSV file: one header row of named columns;
//   a Campbell Scientific TOA5 file: four header lines, the file's
//     environment ("TOA5", station, logger, ...), the column names, their
//     units and their processing (Smp, Avg, Tot, Max, ...), then CSV rows;
//   a SMET file: "SMET 1.1 ASCII", a [HEADER] section of "key = value" lines
//     (fields, nodata, tz, units_offset, units_multiplier), then [DATA], rows
//     of values separated by blanks, in SI units once the offsets and
//     multipliers are applied.
// The layout is told by the first line.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "csv_reader.hpp"

enum class StationFormat { CSV, TOA5, SMET };

// One column as the file's header gives it.
struct ColumnHeader {
  std::string name;        // as written
  std::string unit;        // TOA5's units line ("Deg C"); empty otherwise
  std::string processing;  // TOA5's processing line ("Avg"); empty otherwise
  // SMET: value * raw_mul + raw_offset is the SI value.
  double raw_mul = 1, raw_offset = 0;
};

struct StationHeader {
  StationFormat format = StationFormat::CSV;
  std::vector<ColumnHeader> columns;
  int32_t line = 0;                   // the line that names the columns
  std::optional<int32_t> utc_offset;  // SMET tz: the timestamps' zone, seconds ahead of UTC
  std::vector<std::string> missing;   // SMET nodata: the file's mark of a missing value
};

// Reads the header, leaving `in` at the first data row (set to split its
// rows as the layout separates them). An empty file, a CSV header row without
// a comma, TOA5 header lines of unequal length, and a SMET header without its
// fields, with a tz or multiplier that is no number, or with as many
// multipliers as fields missing, throw InputError naming the line.
StationHeader read_station_header(CsvReader& in);

// "CSV", "TOA5", "SMET": the name the summary gives a layout.
const char* format_name(StationFormat f);
