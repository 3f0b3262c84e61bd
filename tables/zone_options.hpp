#pragma once
// The converters' time-zone options, --utc-offset H and --longitude DEG, which
// tell the zone of the run's clock (see csv_time.hpp); the table converters
// and snow2nc take them alike.

#include <optional>
#include <stdexcept>
#include <string>

#include "csv_time.hpp"
#include "program.hpp"
#include "token_reader.hpp"

namespace tables {

// The two options as given, each at most once.
struct ZoneOptions {
  std::optional<std::string> utc_offset;
  std::optional<std::string> longitude;

  bool given() const { return utc_offset || longitude; }
};

// Takes --utc-offset and --longitude out of the arguments.
inline ZoneOptions take_zone_options(int& argc, char* argv[]) {
  ZoneOptions options;
  options.utc_offset = take_option(argc, argv, "--utc-offset", "an offset in hours");
  options.longitude = take_option(argc, argv, "--longitude", "a longitude in degrees");
  return options;
}

// The zone the options give; a bad value is an error of the command line.
inline TimeZone command_line_zone(const ZoneOptions& options) {
  try {
    return time_zone(options.utc_offset, options.longitude);
  } catch (const std::invalid_argument& e) {
    throw ConversionError(std::string("command line: ") + e.what());
  }
}

}  // namespace tables
