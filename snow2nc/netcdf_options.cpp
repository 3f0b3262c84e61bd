/*
 * Turns the NetCDF options of a command line into checked settings, for the converter and for the
 * models' own runs. Each option is first taken as text, then checked and converted; a bad value
 * ends in an InputError that names the option. The model entry point builds on the station one and
 * adds the rules on which options need each other. Small helpers beside them render the command as
 * text, widen a real to a double and name a file without its folder and extension.
 */
#include "netcdf_options.hpp"

#include <charconv>
#include <cmath>
#include <filesystem>
#include <stdexcept>
#include <string_view>

#include "errors.hpp"
#include "netcdf_output.hpp"
#include "program.hpp"

namespace {

[[noreturn]] void command_line(const std::string& what) { throw InputError("command line", what); }

// A number of the command line within [low, high]; a leading '+' is taken.
double bounded(const std::string& option, const std::string& text, double low, double high,
               const char* range) {
  const char* first = text.data();
  const char* last = first + text.size();
  // from_chars refuses a leading '+', so one is skipped here: "+7.5" reads as 7.5. "+-5" and "++5"
  // keep theirs and are refused below.
  if (text.size() > 1 && *first == '+' && first[1] != '+' && first[1] != '-') ++first;
  double v = 0;
  const auto [ptr, ec] = std::from_chars(first, last, v);
  // The whole text must be consumed, so "12x" fails; from_chars also accepts "inf" and "nan",
  // hence the test for finite.
  if (ec != std::errc() || ptr != last || !std::isfinite(v))
    command_line(option + " " + text + ": not a number");
  if (v < low || v > high) command_line(option + " " + text + ": " + range);
  return v;
}

}  // namespace

std::string command_line_text(const char* program, int argc, char* argv[]) {
  std::string text = program;
  for (int k = 1; k < argc; ++k) {
    const std::string_view arg = argv[k];
    // An empty argument counts as not plain, so it shows as '' instead of vanishing.
    const bool plain = !arg.empty() && arg.find_first_not_of(
                                           "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                           "0123456789_./=:+-,@%") == std::string_view::npos;
    text += ' ';
    if (plain) {
      text += arg;
      continue;
    }
    text += '\'';
    // A single quote cannot stand inside single quotes: it's becomes 'it'\''s'.
    for (char c : arg) text += c == '\'' ? std::string("'\\''") : std::string(1, c);
    text += '\'';
  }
  return text;
}

double decimal_value(real v) {
  char text[64];
  const auto end = std::to_chars(text, text + sizeof text, v).ptr;
  double d = 0;
  std::from_chars(text, end, d);
  return d;
}

std::string file_stem(const std::string& path) {
  return std::filesystem::path(path).stem().string();
}

StationOptions take_station_options(int& argc, char* argv[], bool latitude) {
  StationOptions s;
  s.name = take_option(argc, argv, "--station-name", "a name");
  // Without `latitude` the option is not looked for and stays in argv.
  const auto lat =
      latitude ? take_option(argc, argv, "--latitude", "a latitude in degrees") : std::nullopt;
  const auto lon = take_option(argc, argv, "--longitude", "a longitude in degrees");
  const auto alt = take_option(argc, argv, "--altitude", "an altitude in metres");
  const auto offset = take_option(argc, argv, "--utc-offset", "an offset in hours");
  const auto deflate = take_option(argc, argv, "--deflate", "a level from 0 to 9");
  if (deflate) {
    // Exactly one digit is accepted, so "10" and "+5" are refused and the subtraction below yields
    // 0 to 9.
    if (deflate->size() != 1 || (*deflate)[0] < '0' || (*deflate)[0] > '9')
      command_line("--deflate " + *deflate + ": a level from 0 (no compression) to 9");
    s.deflate = (*deflate)[0] - '0';
  }
  if (lat)
    s.latitude = bounded("--latitude", *lat, -90, 90, "a latitude is -90 to 90 degrees, north positive");
  if (lon)
    s.longitude =
        bounded("--longitude", *lon, -180, 180, "a longitude is -180 to 180 degrees, east positive");
  if (alt)
    s.altitude = bounded("--altitude", *alt, -500, 9000, "an altitude is -500 to 9000 m above sea level");
  try {
    // The longitude tells the clock only when no offset does.
    s.zone = time_zone(offset, offset ? std::nullopt : lon);
  } catch (const std::invalid_argument& e) {
    command_line(e.what());
  }
  // Tests presence, not value: "--deflate 0" counts as given.
  s.given = s.name || lat || lon || alt || offset || deflate;
  return s;
}

ModelNetcdfOptions take_model_netcdf_options(int& argc, char* argv[], const char* program,
                                             bool detail) {
  ModelNetcdfOptions o;
  // Must come before the options are taken out of argv, or the text would lack them.
  o.command = command_line_text(program, argc, argv);
  o.main = take_option(argc, argv, "--netcdf");
  if (detail) o.detail = take_option(argc, argv, "--netcdf-detail");
  o.no_text = take_flag(argc, argv, "--no-text");
  o.station = take_station_options(argc, argv, false);
  const bool netcdf = o.main || o.detail;
  // Checked before the rules below, so that a build without the library says so instead of asking
  // for --netcdf.
  if ((netcdf || o.no_text || o.station.given) && !netcdf_built_in())
    command_line(std::string(o.main ? "--netcdf" : o.detail ? "--netcdf-detail" : "the NetCDF options") +
                 ": not built in: this " + program +
                 " was built without the NetCDF C library (Debian libnetcdf-dev)");
  const char* needs = detail ? "--netcdf or --netcdf-detail" : "--netcdf";
  if (o.no_text && !netcdf)
    command_line(std::string("--no-text needs ") + needs + ": the run would write nothing");
  if (o.station.given && !netcdf)
    command_line(std::string("the options --station-name, --longitude, --altitude, --utc-offset "
                             "and --deflate describe a NetCDF output: give ") + needs);
  return o;
}
