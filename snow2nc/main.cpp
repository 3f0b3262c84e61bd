// snow2nc: a model output file as CF-1.8 NetCDF-4, one variable per value of
// the record along the time of its stamp, read and written a batch of
// records at a time (a 30-year output costs the memory of one batch).

#include <cmath>
#include <cstdio>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "csv_time.hpp"
#include "distinct_files.hpp"
#include "interrupt.hpp"
#include "nc_file.hpp"
#include "program.hpp"
#include "quantities.hpp"
#include "real.hpp"
#include "token_reader.hpp"

namespace {

using tables::ConversionError;
using tables::TokenReader;

constexpr const char* USAGE =
    "[--utc-offset H | --longitude DEG] point|basin|basinfull inputfile outputfile.nc";

const ProgramInfo INFO{
    "snow2nc", USAGE,
    "Writes a model output file as CF-1.8 NetCDF-4: point (snowpoint's output), basin "
    "(snowbasin's main output) or basinfull (snowbasin's detailed output); one variable per "
    "value, with units and long names, along the time of the records' stamps."};

// Records per batch, and per chunk of every variable.
constexpr size_t BATCH = 8192;

// "2010-10-01 00:00:00" of a day count from 1970-01-01.
std::string midnight(int64_t days) {
  int64_t y = 0, m = 0, d = 0;
  civil_from_days(days, y, m, d);
  char buf[48];
  std::snprintf(buf, sizeof buf, "%04lld-%02lld-%02lld 00:00:00", static_cast<long long>(y),
                static_cast<long long>(m), static_cast<long long>(d));
  return buf;
}

class Converter {
 public:
  Converter(const OutputKind& kind, const TimeZone& zone, TokenReader& in, NcFile& out,
            const std::string& command)
      : kind_(kind),
        zone_(zone),
        in_(in),
        out_(out),
        command_(command),
        record_(kind.values),
        times_(BATCH),
        columns_(kind.quantities.size() * BATCH) {}

  // Converts the whole input. On a fault in it the records before are
  // written and the file closed, a NetCDF file of its own, before the error goes on.
  void run() {
    try {
      const bool any = read_record();
      define(any ? time_of_record() : 0);
      for (bool more = any; more; more = read_record()) {
        add_record();
        // A signal ends the conversion after a whole record (see interrupt.hpp).
        if (interruption()) {
          write_batch();
          out_.close();
          end_interrupted("snow2nc", "after record " + std::to_string(records_) + " of " +
                                         in_.name() +
                                         ": the NetCDF file holds the records up "
                                         "to it, whole");
        }
      }
    } catch (const ConversionError&) {
      if (!defined_) define(0);
      write_batch();
      out_.close();
      throw;
    }
    write_batch();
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
      record_[k] = in_.value(token);
      if (++k == kind_.values) return true;
    }
    cut_ = k;
    return false;
  }

  // Hours of the record's stamp from 1970-01-01 00:00, on the output's clock.
  double time_of_record() const {
    try {
      const double local = stamp_hours(record_[0], record_[1], record_[2], record_[3]);
      return zone_.kind == TimeZone::LOCAL ? local : local - zone_.offset_seconds / 3600.0;
    } catch (const std::invalid_argument& e) {
      throw ConversionError(in_.name() + " line " + std::to_string(in_.line()) + ": record " +
                            std::to_string(records_ + 1) + ": " + e.what() + ": the file is no " +
                            kind_.kind + " output of " + kind_.program);
    }
  }

  void define(double first_hours) {
    const int64_t day0 = static_cast<int64_t>(std::floor(first_hours / 24));
    reference_ = static_cast<double>(day0) * 24;
    const bool utc = zone_.kind != TimeZone::LOCAL;
    out_.global("Conventions", "CF-1.8");
    out_.global("title", kind_.title);
    out_.global("source", std::string(kind_.program) +
                              " of the snow energy and mass balance suite, converted by snow2nc " +
                              SNOW_VERSION);
    out_.global("history", command_);
    time_var_ = out_.define_time();
    out_.attribute(time_var_, "standard_name", "time");
    out_.attribute(time_var_, "long_name", kind_.time_name);
    out_.attribute(time_var_, "units", "hours since " + midnight(day0) + (utc ? " UTC" : ""));
    out_.attribute(time_var_, "calendar", "proleptic_gregorian");
    out_.attribute(time_var_, "axis", "T");
    out_.attribute(time_var_, "comment",
                   utc ? "the run's clock converted to UTC"
                       : "the run's own clock (the forcing file's), whose time zone the file "
                         "does not know: for snowpoint the local solar time");
    for (const Quantity& q : kind_.quantities) {
      const int var = out_.define(q.name, BATCH);
      out_.attribute(var, "long_name", q.long_name);
      out_.attribute(var, "units", q.units);
      if (*q.standard_name) out_.attribute(var, "standard_name", q.standard_name);
      out_.attribute(var, "label", q.label);
      vars_.push_back(var);
    }
    out_.end_definitions();
    defined_ = true;
  }

  void add_record() {
    times_[filled_] = time_of_record() - reference_;
    for (size_t q = 0; q < vars_.size(); ++q) columns_[q * BATCH + filled_] = record_[q + 4];
    ++records_;
    if (++filled_ == BATCH) write_batch();
  }

  void write_batch() {
    if (filled_ == 0) return;
    const size_t start = records_ - filled_;
    out_.put_time(time_var_, start, std::span<const double>(times_).first(filled_));
    for (size_t q = 0; q < vars_.size(); ++q)
      out_.put(vars_[q], start, std::span<const real>(columns_).subspan(q * BATCH, filled_));
    filled_ = 0;
  }

  const OutputKind& kind_;
  const TimeZone zone_;
  TokenReader& in_;
  NcFile& out_;
  const std::string command_;
  std::vector<real> record_;
  std::vector<double> times_;
  std::vector<real> columns_;  // one column of BATCH values per quantity
  std::vector<int> vars_;
  int time_var_ = -1;
  double reference_ = 0;  // hours of the time units' origin
  size_t filled_ = 0;     // records in the batch
  size_t records_ = 0;    // records taken so far
  int32_t cut_ = 0;       // values of a cut-short last record
  bool defined_ = false;
};

}  // namespace

int main(int argc, char* argv[]) {
  return run_program("snow2nc", [&] {
    if (info_option(argc, argv, INFO)) return 0;
    std::string command = "snow2nc";
    for (int k = 1; k < argc; ++k) command += std::string(" ") + argv[k];
    const std::optional<std::string> utc_offset =
        take_option(argc, argv, "--utc-offset", "an offset in hours");
    const std::optional<std::string> longitude =
        take_option(argc, argv, "--longitude", "a longitude in degrees");
    if (argc != 4) {
      std::fprintf(stderr, "usage: snow2nc %s\n", USAGE);
      return 1;
    }
    const OutputKind* kind = output_kind(argv[1]);
    if (!kind)
      throw ConversionError(std::string("command line: \"") + argv[1] +
                            "\" is no kind of output: " + output_kinds());
    TimeZone zone;
    try {
      zone = time_zone(utc_offset, longitude);
    } catch (const std::invalid_argument& e) {
      throw ConversionError(std::string("command line: ") + e.what());
    }
    // The input is opened first: a missing input leaves an existing output untouched.
    const InterruptWatch interrupts;
    TokenReader in(argv[2]);
    check_distinct_files("command line", {{"input file", argv[2]}}, {{"output file", argv[3]}});
    NcFile out(argv[3]);
    Converter(*kind, zone, in, out, command).run();
    return 0;
  });
}
