#pragma once
// The command-line options of a NetCDF file's station and clock, which
// snow2nc and the models' NetCDF output take alike:
//   --station-name NAME   the station's name (the station variable)
//   --latitude DEG        degrees north (snow2nc; the models take the site file's)
//   --longitude DEG       degrees east; without --utc-offset the run's clock is
//                         also taken to be the local solar time there
//   --altitude M          metres above sea level
//   --utc-offset H        the run's clock is UTC + H hours
//   --deflate N           the compression, 0 (none) to 9 (snow2nc: 1 by default,
//                         the models: 0)
// and the models' own:
//   --netcdf FILE         the output (snowbasin: its main output) as NetCDF too
//   --netcdf-detail FILE  snowbasin's detailed output as NetCDF too
//   --no-text             no text output: the NetCDF files alone

#include <optional>
#include <string>

#include "csv_time.hpp"

struct StationOptions {
  std::optional<std::string> name;
  std::optional<double> latitude, longitude, altitude;
  TimeZone zone;
  std::optional<int> deflate;  // the program's default when not given
  bool given = false;  // any of them
};

// Takes the station options out of the arguments; `latitude`: whether
// --latitude is one of them. A bad value throws InputError of the command line.
StationOptions take_station_options(int& argc, char* argv[], bool latitude);

struct ModelNetcdfOptions {
  std::optional<std::string> main;    // --netcdf
  std::optional<std::string> detail;  // --netcdf-detail
  bool no_text = false;
  StationOptions station;
  std::string command;  // the command line as given, for the file's history
};

// Takes the models' NetCDF options out of the arguments; `detail`: whether the
// program has a detailed output. Throws InputError of the command line for a
// station option or --no-text without a NetCDF file, and for any of them in a
// build without NetCDF.
ModelNetcdfOptions take_model_netcdf_options(int& argc, char* argv[], const char* program,
                                             bool detail);

// The command line, the program by its name, as a shell would take it back:
// an argument with a blank or another special character in single quotes.
std::string command_line_text(const char* program, int argc, char* argv[]);

// "point" of "out/point.out": a station's name when none is given.
std::string file_stem(const std::string& path);
