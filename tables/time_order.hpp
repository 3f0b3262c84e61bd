#pragma once
// The records of a model output go forward in time: each record's time stamp,
// its first four values (Year, Month, Day, Hour), is later than the stamp of
// the record before it. A stamp that repeats or goes back is a file put
// together from pieces or damaged; the converters refuse it rather than write
// a table (or a NetCDF time axis) that is not in time order.
//
// The stamps are compared as they stand, year first: a detailed basin record
// may carry an hour beyond 0 to 24 (the site's solar-time shift without a
// change of date), and within a date that hour still grows.

#include <array>
#include <cstdint>
#include <string>

#include "real.hpp"
#include "shortest_text.hpp"
#include "token_reader.hpp"

namespace tables {

class TimeOrder {
 public:
  // The stamp of record `record` (1 for the first), whose hour `in` has just
  // read; throws ConversionError, naming the file and the line of that hour,
  // when it is not later than the stamp before it.
  void check(const TokenReader& in, int64_t record, const std::array<real, 4>& stamp) {
    if (record > 1 && !(last_ < stamp)) {
      const std::string at = in.name() + " line " + std::to_string(in.line()) + ": record " +
                             std::to_string(record) + " (" + text(stamp) + ") ";
      const std::string before = "record " + std::to_string(record - 1);
      throw ConversionError(
          at + (stamp == last_ ? "repeats the time of " + before
                               : "is earlier than " + before + " (" + text(last_) + ")") +
          ": the records of a model output go forward in time");
    }
    last_ = stamp;
  }

 private:
  static std::string text(const std::array<real, 4>& t) {
    return "Year " + shortest_text(t[0]) + ", Month " + shortest_text(t[1]) + ", Day " +
           shortest_text(t[2]) + ", Hour " + shortest_text(t[3]);
  }
  std::array<real, 4> last_{};
};

}  // namespace tables
