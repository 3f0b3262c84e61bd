#pragma once
// Model output records as a CF NetCDF-4 file: one variable per value of the
// record along the time of its stamp, in the layout of a single station's
// time series (CF discrete sampling geometry, featureType timeSeries): the
// station's name, latitude, longitude and altitude as scalar variables, the
// data on `time` alone. snow2nc writes it from a model's text output and the
// models write it as they run, through the same writer.
//
// The records come one at a time and go to the file in batches of whole
// chunks, so that memory stays the same whatever the length of the run. The
// file is written under a temporary name in the target's folder and takes its
// name only when it is whole: a failure leaves no file behind and an existing
// file as it was.
//
// This header needs the standard library alone: a build without the NetCDF
// library has the same interface, and open_netcdf() then says so.

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "csv_time.hpp"
#include "record_file.hpp"

// Where the station is; what is not known is written as missing.
struct Station {
  std::string name;
  std::optional<double> latitude;   // degrees north
  std::optional<double> longitude;  // degrees east
  std::optional<double> altitude;   // m above sea level
};

// What a file says of itself besides its records.
struct NetcdfDescription {
  std::string kind;           // "point", "basin", "basinfull": which output the records are
  TimeZone zone;              // of the run's clock
  Station station;
  std::string history;        // the command line that made the file
  std::string settings_file;  // the run's master file; "" when not known
  // The model wrote the file itself (its version is then the writer's);
  // otherwise it was converted from the model's text output.
  bool by_the_model = false;
  // Deflate level of the variables, 0 (not compressed) to 9. Level 1 after
  // the byte shuffle makes 30 years of hourly point output 14 MB instead of
  // 35, at about the CPU time of the model's physics: snow2nc, which makes
  // files to keep, compresses by default; the models, whose run it would make
  // slower than a run with text, do not.
  int deflate = CONVERTER_DEFLATE;
  static constexpr int CONVERTER_DEFLATE = 1;
  static constexpr int MODEL_DEFLATE = 0;
};

// A record whose stamp cannot be a time of the file's time axis: no date
// (NO_DATE), or a time that does not come after the record before it
// (NOT_AFTER: a time axis increases). The message says which times.
struct RecordTimeError : std::runtime_error {
  enum Kind { NO_DATE, NOT_AFTER };
  RecordTimeError(Kind k, const std::string& what) : std::runtime_error(what), kind(k) {}
  Kind kind;
};

// The number a real was read from, as the file wrote it: 40.6 for the
// 4-byte real nearest 40.6 (40.599998...), for a station's coordinates.
double decimal_value(real v);

// Whether this build writes NetCDF.
bool netcdf_built_in();

// Opens the file `path` for the records of the output `description.kind`;
// record() throws RecordTimeError for a record that cannot be stored in time
// order and OutputError when the file cannot be written. Throws OutputError
// when it cannot be created, and std::runtime_error in a build without NetCDF.
std::unique_ptr<RecordFile> open_netcdf(const std::string& path,
                                        const NetcdfDescription& description);
