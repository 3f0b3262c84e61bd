#pragma once
// One row of a station CSV read into a point forcing record: the timestamp,
// and the nine values in forcing units, the daily temperature range slot left
// at 0 for the range filter to fill.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "columns.hpp"
#include "real.hpp"
#include "timestamp.hpp"
#include "timestamp_reader.hpp"

// The nine values of a point forcing data record.
enum StationRecordIndex : int {
  SREC_TA,     // air temperature, C
  SREC_PREC,   // precipitation, m/hr
  SREC_WS,     // wind speed, m/s
  SREC_RH,     // relative humidity, fraction
  SREC_RANGE,  // daily temperature range, C (filled by the range filter)
  SREC_QSI,    // incoming shortwave, kJ/m2/hr
  SREC_QNET,   // net radiation, kJ/m2/hr
  SREC_QG,     // ground heat flux, kJ/m2/hr
  SREC_QLI,    // incoming longwave, kJ/m2/hr
  NSREC
};

using StationRecord = std::array<real, NSREC>;

// The index in a record of a quantity's value; -1 for the timestamp and a
// skipped column.
int record_index(Quantity q);

// A relative humidity above this read as a fraction can only be a percentage
// (a sensor's supersaturated reading stays within a few hundredths of 1).
inline constexpr double RH_FRACTION_LIMIT = 1.5;

// What a converter does besides converting units.
struct RecordOptions {
  // The user's codes of a missing value (--missing) and the file's own.
  std::vector<std::string> missing;
  // Quantities whose missing values are kept (as NaN) for gap filling; a
  // missing value of any other is an error. `fill_hint` ends its message.
  std::vector<Quantity> fillable;
  std::string fill_hint;
  // The wind speed is multiplied by it (carried to another height).
  double wind_factor = 1;
};

class RecordConverter {
 public:
  RecordConverter(ColumnLayout layout, std::string file, TimestampReader timestamps,
                  RecordOptions options = {});

  // The row's timestamp, `previous` the instant of the row before (for the
  // hour a zone's clocks repeat); a row without as many fields as the
  // header, or a timestamp that is missing or not in its layout, throws
  // InputError naming the line and the column.
  Timestamp timestamp(const std::vector<std::string>& fields, int32_t line,
                      std::optional<int64_t> previous = std::nullopt) const;
  // The row's record for a step of dt hours; absent optional columns give 0.
  // A missing value (empty, NA, N/A, NaN, -9999 or one of the codes) of a
  // fillable quantity is NaN; of another, a text that is no number, and a
  // relative humidity that is a percentage read as a fraction throw
  // InputError naming the line and the column. An unlabelled relative
  // humidity under --rh auto is decided by its first value: above 1.5 it is
  // a percentage.
  StationRecord record(const std::vector<std::string>& fields, int32_t line, real dt);

  const TimestampReader& timestamps() const { return timestamps_; }

 private:
  std::optional<double> number(const Column& c, const std::string& text, int32_t line) const;
  bool is_missing(const std::string& text) const;
  [[noreturn]] void fail(const Column& c, int32_t line, const std::string& what) const;

  ColumnLayout layout_;
  std::string file_;
  TimestampReader timestamps_;
  RecordOptions options_;
};
