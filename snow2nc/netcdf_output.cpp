/*
 * Turns a model's records, one call at a time, into the time axis and data variables of a CF time
 * series. Each record's stamp becomes whole seconds and its other values go into a column buffer,
 * which is written out whenever a batch is full. The first record fixes the time origin, so the
 * variables and attributes are defined only when it arrives, or at closing if none came. Closing
 * writes the partial batch and then the time coverage, which is known only at the end. After a
 * failed write, further records and closing are refused.
 */
#include "netcdf_writer.hpp"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <limits>
#include <optional>
#include <vector>

#include "calendar.hpp"
#include "errors.hpp"
#include "nc_file.hpp"
#include "quantities.hpp"

namespace {

// Records per batch, and per chunk of every variable.
constexpr size_t BATCH = 8192;

// Serves both as the coordinates' _FillValue and as the value stored for an unknown one, so
// readers see it as missing.
constexpr double MISSING = std::numeric_limits<double>::quiet_NaN();

// Floor division of seconds into days.
int64_t day_of(int64_t seconds) {
  // Plain integer division would round towards zero and put times before 1970 a day late: -1 gives
  // -(86400 / 86400) = -1, and -86401 gives -(172800 / 86400) = -2.
  return seconds >= 0 ? seconds / 86400 : -((-seconds + 86399) / 86400);
}

// "2010-10-01 00:00:00" (`sep` ' ') or "2010-10-01T00:00:00" of seconds from 1970-01-01.
std::string date_time(int64_t seconds, char sep = ' ') {
  const int64_t days = day_of(seconds);
  // Lies in 0 to 86399 even before 1970, because the day is floored: -1 s is day -1 with 86399 s,
  // that is 23:59:59.
  const int64_t of_day = seconds - days * 86400;
  int64_t y = 0, m = 0, d = 0;
  civil_from_days(days, y, m, d);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%04lld-%02lld-%02lld%c%02lld:%02lld:%02lld",
                static_cast<long long>(y), static_cast<long long>(m), static_cast<long long>(d),
                sep, static_cast<long long>(of_day / 3600),
                static_cast<long long>(of_day / 60 % 60), static_cast<long long>(of_day % 60));
  return buf;
}

std::string now_utc() {
  const auto now = std::chrono::system_clock::now();
  const int64_t s = std::chrono::duration_cast<std::chrono::seconds>(now.time_since_epoch()).count();
  return date_time(s, 'T') + "Z";
}

// Moves from undefined to defined to closed, with failed_ as a dead end. Only steps run through
// guarded() can set failed_.
class CfWriter final : public RecordFile {
 public:
  CfWriter(const std::string& path, const OutputKind& kind, const NetcdfDescription& d)
      : kind_(kind),
        d_(d),
        file_(path),
        times_(BATCH),
        columns_(kind.quantities.size() * BATCH) {}

  void record(std::span<const real> values) override {
    if (values.size() != static_cast<size_t>(kind_.values))
      throw std::logic_error("a " + std::string(kind_.kind) + " record holds " +
                             std::to_string(kind_.values) + " values, not " +
                             std::to_string(values.size()));
    // Stays outside guarded() on purpose: a bad stamp throws before anything is stored and does
    // not set failed_, so close() can still finish the file with the records before it.
    const int64_t t = seconds_of(values);
    guarded([&] {
      if (!defined_) define(t);
      // Relative to midnight of the first record's day: a first record at 01:00 is stored as 3600.
      times_[filled_] = t - reference_;
      // Values 0 to 3 are the date and hour, so quantity q is value q + 4. Each quantity has its
      // own run of BATCH places, which lets a batch go out as one contiguous span per variable.
      for (size_t q = 0; q < vars_.size(); ++q) columns_[q * BATCH + filled_] = values[q + 4];
      ++records_;
      if (++filled_ == BATCH) write_batch();
    });
    // Set only once the record is taken; the next stamp is compared with it.
    last_ = t;
  }

  void close() override {
    if (closed_) return;
    if (failed_) throw OutputError(file_.name(), "not written: an earlier write failed");
    guarded([&] {
      // A run without records still gets a complete file, with 1970-01-01 as its time origin and
      // no coverage attributes.
      if (!defined_) define(std::nullopt);
      write_batch();
      if (records_ > 0) {
        // Attributes can be added only in define mode, which was left when the first record came.
        file_.redefine();
        file_.global("time_coverage_start", coverage(first_));
        file_.global("time_coverage_end", coverage(*last_));
        file_.end_definitions();
      }
      closed_ = true;
      file_.close();
    });
  }

 private:
  // Runs a step of the writing; after a failure nothing more is written.
  template <class Step>
  void guarded(Step step) {
    if (failed_ || closed_)
      throw OutputError(file_.name(), "not written: an earlier write failed");
    try {
      step();
    } catch (...) {
      failed_ = true;
      throw;
    }
  }

  bool in_utc() const { return d_.zone.kind != TimeZone::LOCAL; }

  // The record's stamp in whole seconds from 1970-01-01 on the file's clock
  // (UTC when the zone is known): the model's hour holds its seconds only to
  // the precision of a real, and a time axis is read to the second.
  int64_t seconds_of(std::span<const real> v) const {
    int64_t s = 0;
    try {
      // Rounding removes the error of the fractional hour: 0.3847222 h * 3600 is 1384.99992,
      // stored as 1385, where truncation would give 1384.
      s = std::llround(stamp_hours(v[0], v[1], v[2], v[3]) * 3600);
    } catch (const std::invalid_argument& e) {
      throw RecordTimeError(RecordTimeError::NO_DATE, e.what());
    }
    // The run's clock is UTC plus the offset, so the offset is subtracted: 12:00 at an offset of
    // 3600 s is 11:00 UTC.
    if (in_utc()) s -= d_.zone.offset_seconds;
    if (last_ && s <= *last_) {
      // Added back so that the message shows the times on the run's own clock, as the user knows
      // them from the input.
      const int32_t shift = in_utc() ? d_.zone.offset_seconds : 0;
      const std::string when = date_time(s + shift);
      throw RecordTimeError(RecordTimeError::NOT_AFTER,
                            s == *last_ ? when + " repeats the time of the record before it"
                                        : when + " comes before " + date_time(*last_ + shift) +
                                              ", the time of the record before it");
    }
    return s;
  }

  std::string coverage(int64_t seconds) const {
    return date_time(seconds, 'T') + (in_utc() ? "Z" : "");
  }

  void define(std::optional<int64_t> first) {
    // The origin is the start of a day, not the first record itself, so the units name a midnight.
    const int64_t day0 = first ? day_of(*first) : 0;
    reference_ = day0 * 86400;
    first_ = first.value_or(0);
    describe_file();
    define_time(day0);
    const std::string coordinates = define_station();
    // Variables are added in the order of the quantities; vars_[q] must match column q of the
    // buffer.
    for (const Quantity& q : kind_.quantities) {
      const int var = file_.define(q.name, BATCH, d_.deflate);
      file_.attribute(var, "long_name", q.long_name);
      file_.attribute(var, "units", q.units);
      // Tests the first character: an empty standard name means CF has none, and the attribute is
      // left out.
      if (*q.standard_name) file_.attribute(var, "standard_name", q.standard_name);
      file_.attribute(var, "label", q.label);
      file_.attribute(var, "coordinates", coordinates);
      vars_.push_back(var);
    }
    file_.end_definitions();
    // Values are put only after the definitions have ended.
    put_station();
    defined_ = true;
  }

  // The global attributes (CF and, where they fit, ACDD's).
  void describe_file() {
    // Read once, so that history and date_created carry the same time.
    const std::string created = now_utc();
    file_.global("Conventions", "CF-1.8, ACDD-1.3");
    file_.global("featureType", "timeSeries");
    file_.global("cdm_data_type", "Station");
    file_.global("title", kind_.title);
    file_.global("model", kind_.program);
    if (d_.by_the_model) {
      file_.global("model_version", SNOW_VERSION);
      file_.global("source", std::string(kind_.program) + " " + SNOW_VERSION +
                                 " of the snow energy and mass balance suite");
    } else {
      file_.global("source", std::string(kind_.program) +
                                 " of the snow energy and mass balance suite, converted by "
                                 "snow2nc " SNOW_VERSION);
    }
    if (!d_.settings_file.empty()) file_.global("settings_file", d_.settings_file);
    file_.global("history", created + " " + d_.history);
    file_.global("date_created", created);
    const Station& s = d_.station;
    // A single station has no extent, so minimum and maximum are the same value.
    if (s.latitude) {
      file_.global("geospatial_lat_min", *s.latitude);
      file_.global("geospatial_lat_max", *s.latitude);
    }
    if (s.longitude) {
      file_.global("geospatial_lon_min", *s.longitude);
      file_.global("geospatial_lon_max", *s.longitude);
    }
    if (s.altitude) {
      file_.global("geospatial_vertical_min", *s.altitude);
      file_.global("geospatial_vertical_max", *s.altitude);
      file_.global("geospatial_vertical_units", "m");
      file_.global("geospatial_vertical_positive", "up");
    }
  }

  void define_time(int64_t day0) {
    time_var_ = file_.define_time(BATCH, d_.deflate);
    file_.attribute(time_var_, "standard_name", "time");
    file_.attribute(time_var_, "long_name", kind_.time_name);
    // The zone is named only when it is known; otherwise the comment attribute below says that the
    // clock is the run's own.
    file_.attribute(time_var_, "units", "seconds since " + date_time(day0 * 86400) +
                                            (in_utc() ? " UTC" : ""));
    file_.attribute(time_var_, "calendar", "proleptic_gregorian");
    file_.attribute(time_var_, "axis", "T");
    file_.attribute(time_var_, "comment",
                    in_utc() ? "the run's clock converted to UTC, to the second"
                             : "the run's own clock (the forcing file's), to the second, whose "
                               "time zone the file does not know: for snowpoint the local solar "
                               "time");
  }

  // The station's variables; the data variables' coordinates attribute.
  std::string define_station() {
    station_var_ = file_.define_text("station");
    file_.attribute(station_var_, "long_name", "station name");
    file_.attribute(station_var_, "cf_role", "timeseries_id");
    struct Coordinate {
      const char *name, *long_name, *units;
    };
    // The order matters: coordinate_vars_ is later indexed as 0 latitude, 1 longitude, 2 altitude.
    for (const auto& [name, long_name, units] :
         {Coordinate{"latitude", "latitude of the station", "degrees_north"},
          {"longitude", "longitude of the station", "degrees_east"},
          {"altitude", "altitude of the station above sea level", "m"}}) {
      const int var = file_.define_scalar(name);
      file_.attribute(var, "standard_name", name);
      file_.attribute(var, "long_name", long_name);
      file_.attribute(var, "units", units);
      file_.attribute(var, "_FillValue", MISSING);
      coordinate_vars_.push_back(var);
    }
    file_.attribute(coordinate_vars_[2], "positive", "up");
    file_.attribute(coordinate_vars_[2], "axis", "Z");
    return "latitude longitude altitude station";
  }

  void put_station() {
    const Station& s = d_.station;
    file_.put_text(station_var_, s.name);
    file_.put_scalar(coordinate_vars_[0], s.latitude.value_or(MISSING));
    file_.put_scalar(coordinate_vars_[1], s.longitude.value_or(MISSING));
    file_.put_scalar(coordinate_vars_[2], s.altitude.value_or(MISSING));
  }

  void write_batch() {
    if (filled_ == 0) return;
    // records_ already counts the buffered records. With 8760 records the first batch starts at 0,
    // and the last, with 568 left, starts at 8760 - 568 = 8192.
    const size_t start = records_ - filled_;
    file_.put_time(time_var_, start, std::span<const int64_t>(times_).first(filled_));
    for (size_t q = 0; q < vars_.size(); ++q)
      file_.put(vars_[q], start, std::span<const real>(columns_).subspan(q * BATCH, filled_));
    filled_ = 0;
  }

  // Only a reference: the kind must outlive the writer, which holds for the static table behind
  // output_kind(). The description is copied instead.
  const OutputKind& kind_;
  const NetcdfDescription d_;
  NcFile file_;
  std::vector<int64_t> times_;
  std::vector<real> columns_;  // one column of BATCH values per quantity
  std::vector<int> vars_;
  std::vector<int> coordinate_vars_;
  int time_var_ = -1;
  int station_var_ = -1;
  int64_t reference_ = 0;  // seconds of the time units' origin
  int64_t first_ = 0;      // seconds of the first record
  std::optional<int64_t> last_;
  size_t filled_ = 0;   // records in the batch
  size_t records_ = 0;  // records taken so far
  bool defined_ = false;
  bool failed_ = false;
  bool closed_ = false;
};

}  // namespace

// The writer linked in (snow2nc): NetCDF is there.
bool netcdf_built_in() { return true; }

// An unknown kind is a caller's error and throws before the file is opened.
std::unique_ptr<RecordFile> make_netcdf_writer(const std::string& path,
                                               const NetcdfDescription& description) {
  const OutputKind* kind = output_kind(description.kind);
  if (!kind) throw std::logic_error("no output kind " + description.kind);
  return std::make_unique<CfWriter>(path, *kind, description);
}
