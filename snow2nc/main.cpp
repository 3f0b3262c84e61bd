// snow2nc: a model output file as CF-1.8 NetCDF-4, one variable per value of
// the record along the time of its stamp, in the layout of a station's time
// series, read and written a batch of records at a time (a 30-year output
// costs the memory of one batch).

#include <csignal>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "distinct_files.hpp"
#include "errors.hpp"
#include "interrupt.hpp"
#include "netcdf_options.hpp"
#include "netcdf_writer.hpp"
#include "program.hpp"
#include "quantities.hpp"
#include "real.hpp"
#include "token_reader.hpp"

namespace {

using tables::ConversionError;
using tables::TokenReader;

constexpr const char* USAGE =
    "[--utc-offset H] [--longitude DEG] [--latitude DEG] [--altitude M] [--station-name NAME] "
    "[--deflate N] point|basin|basinfull inputfile outputfile.nc";

const ProgramInfo INFO{
    "snow2nc", USAGE,
    "Writes a model output file as CF-1.8 NetCDF-4: point (snowpoint's output), basin "
    "(snowbasin's main output) or basinfull (snowbasin's detailed output); one variable per "
    "value, with units and long names, along the time of the records' stamps, as one "
    "station's time series."};

class Converter {
 public:
  Converter(const OutputKind& kind, TokenReader& in, RecordFile& out)
      : kind_(kind), in_(in), out_(out), record_(kind.values) {}

  // Converts the whole input. On a fault in it the whole records before it
  // are written and the file closed, a NetCDF file of its own, before the
  // error goes on.
  void run() {
    try {
      while (read_record()) {
        add_record();
        // A signal ends the conversion after a whole record (see interrupt.hpp).
        if (interruption()) {
          out_.close();
          end_interrupted("snow2nc", "after record " + std::to_string(records_) + " of " +
                                         in_.name() +
                                         ": the NetCDF file holds the records up "
                                         "to it, whole");
        }
      }
    } catch (const ConversionError&) {
      out_.close();
      throw;
    }
    out_.close();
    if (cut_ > 0)
      throw ConversionError(in_.name() + ": the last record is cut short after " +
                            std::to_string(cut_) + " of its " + std::to_string(kind_.values) +
                            " values (an interrupted model run? a full disk?); the NetCDF file "
                            "ends with the " +
                            std::to_string(records_) + " whole records before it");
  }

 private:
  // The next whole record into record_; false at the end of the input.
  bool read_record() {
    int32_t k = 0;
    for (std::string_view token = in_.next(); !token.empty(); token = in_.next()) {
      record_[k] = in_.value(token);  // finite: nan and inf are refused
      if (++k == kind_.values) return true;
    }
    cut_ = k;
    return false;
  }

  std::string at() const { return in_.name() + " line " + std::to_string(in_.line()); }

  void add_record() {
    try {
      out_.record(record_);
    } catch (const RecordTimeError& e) {
      const std::string where = at() + ": record " + std::to_string(records_ + 1) + ": ";
      if (e.kind == RecordTimeError::NO_DATE)
        throw ConversionError(where + e.what() + ": the file is no " + kind_.kind + " output of " +
                              kind_.program);
      throw ConversionError(where + e.what() + ": the times of a NetCDF time axis increase");
    }
    ++records_;
  }

  const OutputKind& kind_;
  TokenReader& in_;
  RecordFile& out_;
  std::vector<real> record_;
  size_t records_ = 0;  // records taken so far
  int32_t cut_ = 0;     // values of a cut-short last record
};

}  // namespace

int main(int argc, char* argv[]) {
  return run_program("snow2nc", [&] {
    if (info_option(argc, argv, INFO)) return 0;
    // A file-size limit is a write error to report, as a full disk is.
    std::signal(SIGXFSZ, SIG_IGN);
    const std::string command = command_line_text("snow2nc", argc, argv);
    const StationOptions station = take_station_options(argc, argv, true);
    if (argc != 4) {
      std::fprintf(stderr, "usage: snow2nc %s\n", USAGE);
      return 1;
    }
    const OutputKind* kind = output_kind(argv[1]);
    if (!kind)
      throw ConversionError(std::string("command line: \"") + argv[1] +
                            "\" is no kind of output: " + output_kinds());
    // The input is opened first: a missing input leaves an existing output untouched.
    const InterruptWatch interrupts;
    TokenReader in(argv[2]);
    check_distinct_files("command line", {{"input file", argv[2]}}, {{"output file", argv[3]}});
    NetcdfDescription description;
    description.kind = kind->kind;
    description.zone = station.zone;
  description.deflate = station.deflate.value_or(NetcdfDescription::CONVERTER_DEFLATE);
    description.station = {station.name.value_or(file_stem(argv[2])), station.latitude,
                           station.longitude, station.altitude};
    description.history = command;
    const std::unique_ptr<RecordFile> out = make_netcdf_writer(argv[3], description);
    Converter(*kind, in, *out).run();
    return 0;
  });
}
