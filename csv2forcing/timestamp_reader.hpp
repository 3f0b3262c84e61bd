#pragma once
// How the timestamps of a station file are read: the layout they are written
// in (ISO 8601 by default, or a strftime-style layout such as
// "%d/%m/%Y %H:%M"), and for timestamps written without a zone, the zone they
// are on: a fixed offset from UTC (a SMET file's tz) or an IANA zone whose
// rules give each local time its offset ("Europe/Paris", from the system's
// zone database through the date/tz library).
//
// A local time of a zone's rules is one instant, except around its changes of
// offset: the hour the clocks repeat at the end of summer time stands for two
// instants, of which the order of the records decides (the first after the
// previous record's), and the hour they skip in spring stands for none.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "timestamp.hpp"

// Whether this build reads --time-format and --timezone (the date/tz library
// was found when it was configured).
bool zone_rules_built_in();

class TimestampReader {
 public:
  // `format`: a strftime-style layout, empty for ISO 8601. `zone`: an IANA
  // zone name, empty for none. `fixed_offset`: seconds ahead of UTC of
  // timestamps written without a zone (at most one of zone and fixed_offset).
  // An unknown zone, or a layout or zone asked of a build without the date
  // library, throws std::invalid_argument saying so.
  TimestampReader(std::string format, std::string zone, std::optional<int32_t> fixed_offset);
  ~TimestampReader();
  TimestampReader(TimestampReader&&) noexcept;
  TimestampReader& operator=(TimestampReader&&) noexcept;

  // The timestamp the text holds (through a stream the reader keeps: a reader
  // serves one thread); `previous` is the previous record's
  // instant (seconds since 1970 in UTC), which decides the repeated hour of a
  // zone. A text not in the layout, or a local time the zone's clocks skip,
  // throws std::invalid_argument with the reason (no file or line).
  Timestamp read(std::string_view text, std::optional<int64_t> previous) const;

  // What a message says the text should look like: "YYYY-MM-DD HH:MM[:SS]
  // [Z|+HH:MM]", or the --time-format layout.
  std::string expected() const;

  // The zone of the rules, empty when there is none.
  const std::string& zone() const { return zone_; }
  // The zone's standard time about an instant (seconds since 1970, UTC): its
  // offset from UTC in seconds without daylight saving, the least of the
  // year around the instant.
  int32_t standard_offset(int64_t utc_seconds) const;

 private:
  struct Rules;
  std::string format_, zone_;
  std::optional<int32_t> fixed_offset_;
  std::unique_ptr<Rules> rules_;
};
