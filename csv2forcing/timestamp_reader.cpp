#include "timestamp_reader.hpp"

#include <chrono>
#include <sstream>
#include <stdexcept>
#include <utility>

#include "csv_reader.hpp"

#ifdef SNOW_HAVE_DATE
#include <date/date.h>
#include <date/tz.h>
#endif

namespace {

// The same timestamp on a clock `offset` seconds ahead of UTC.
Timestamp on_zone(Timestamp t, int32_t offset) {
  t.zoned = true;
  t.utc_offset = offset;
  t.seconds -= offset;
  return t;
}

// A timestamp of a file whose header gives the zone (SMET's tz): written
// without one, it is on that zone; with one, it must be the same.
Timestamp on_file_zone(const Timestamp& t, std::optional<int32_t> file_offset) {
  if (!file_offset) return t;
  if (!t.zoned) return on_zone(t, *file_offset);
  if (t.utc_offset == *file_offset) return t;
  throw std::invalid_argument(format_timestamp(t) + " carries another zone than the file's tz, " +
                              utc_clock(*file_offset));
}

}  // namespace

#ifdef SNOW_HAVE_DATE

bool zone_rules_built_in() { return true; }

struct TimestampReader::Rules {
  const date::time_zone* zone = nullptr;  // none: no zone's rules
  std::string layout;                     // the layout as the date library is given it
  std::istringstream layout_in;           // reused for every row: a stream costs a parse's time
};

namespace {

// The layout the date library is given: the seconds of %S and %T read as a
// whole number through the stream's locale (%OS). The plain %S of the library
// rounds a value that it leaves unset when the text holds no number there;
// %OS fails cleanly instead. The timestamps are whole seconds either way.
std::string layout_for_parse(const std::string& format) {
  std::string out;
  for (size_t i = 0; i < format.size(); ++i) {
    out += format[i];
    if (format[i] != '%' || i + 1 == format.size()) continue;
    const char c = format[++i];
    if (c == 'S')
      out += "OS";
    else if (c == 'T')
      out += "H:%M:%OS";
    else
      out += c;
  }
  return out;
}

constexpr int64_t SECONDS_PER_DAY = 86400;

// "02:00" of a count of seconds since 1970 on some clock.
std::string clock_time(int64_t seconds) {
  const Timestamp t = timestamp_at(seconds);
  std::string s = format_timestamp(t);
  return s.substr(11);
}

// The timestamp a text holds in a strftime-style layout, the whole text
// taken; a %z in the layout gives it its zone.
std::optional<Timestamp> parse_in_layout(const std::string& format, std::string_view text,
                                         std::istringstream& in) {
  in.clear();
  in.str(std::string(text));
  date::local_seconds tp;
  const std::chrono::minutes none = std::chrono::minutes::min();
  std::chrono::minutes offset = none;
  in >> date::parse(format, tp, offset);
  if (in.fail() || in.peek() != std::char_traits<char>::eof()) return std::nullopt;
  const auto days = date::floor<date::days>(tp);
  const date::year_month_day ymd{days};
  const date::hh_mm_ss<std::chrono::seconds> tod{tp - days};
  Timestamp t;
  t.year = static_cast<int32_t>(ymd.year());
  t.month = static_cast<int32_t>(static_cast<unsigned>(ymd.month()));
  t.day = static_cast<int32_t>(static_cast<unsigned>(ymd.day()));
  t.hour = static_cast<int32_t>(tod.hours().count());
  t.minute = static_cast<int32_t>(tod.minutes().count());
  t.second = static_cast<int32_t>(tod.seconds().count());
  t.seconds = days.time_since_epoch().count() * SECONDS_PER_DAY + t.hour * 3600 + t.minute * 60 +
              t.second;
  if (offset != none) {
    if (std::chrono::abs(offset) > std::chrono::hours(18)) return std::nullopt;
    t = on_zone(t, static_cast<int32_t>(offset.count() * 60));
  }
  return t;
}

}  // namespace

TimestampReader::TimestampReader(std::string format, std::string zone,
                                 std::optional<int32_t> fixed_offset)
    : format_(std::move(format)), zone_(std::move(zone)), fixed_offset_(fixed_offset) {
  rules_ = std::make_unique<Rules>();
  rules_->layout = layout_for_parse(format_);
  if (zone_.empty()) return;
  try {
    rules_->zone = date::locate_zone(zone_);
  } catch (const std::exception&) {
    throw std::invalid_argument("--timezone " + shown_text(zone_) +
                                " names no zone of the system's zone database "
                                "(/usr/share/zoneinfo): give an IANA name such as Europe/Paris");
  }
}

int32_t TimestampReader::standard_offset(int64_t utc_seconds) const {
  if (!rules_->zone) return fixed_offset_.value_or(0);
  // Daylight saving puts the clocks ahead for part of the year: standard time
  // is the least offset of the half years on either side. (The zone database
  // on disk marks periods of daylight saving but not by how much, and marks
  // Ireland's winter, GMT, as the saving one.)
  constexpr int64_t HALF_YEAR = 183 * SECONDS_PER_DAY;
  int64_t least = 0;
  bool first = true;
  for (const int64_t at : {utc_seconds - HALF_YEAR, utc_seconds, utc_seconds + HALF_YEAR}) {
    const date::sys_info info =
        rules_->zone->get_info(date::sys_seconds{std::chrono::seconds{at}});
    if (first || info.offset.count() < least) least = info.offset.count();
    first = false;
  }
  return static_cast<int32_t>(least);
}

Timestamp TimestampReader::read(std::string_view text, std::optional<int64_t> previous) const {
  const std::optional<Timestamp> parsed =
      format_.empty() ? parse_timestamp(text) : parse_in_layout(rules_->layout, text, rules_->layout_in);
  if (!parsed) throw std::invalid_argument(shown_text(text) + " is not a timestamp " + expected());
  const Timestamp& t = *parsed;
  if (!rules_->zone) return on_file_zone(t, fixed_offset_);
  if (t.zoned)
    throw std::invalid_argument(format_timestamp(t) + " carries its zone, and --timezone " + zone_ +
                                " gives one too: give the timestamps without a zone, or drop "
                                "--timezone");
  const date::local_info info =
      rules_->zone->get_info(date::local_seconds{std::chrono::seconds{t.seconds}});
  const auto offset = [](const date::sys_info& i) { return static_cast<int32_t>(i.offset.count()); };
  switch (info.result) {
    case date::local_info::unique:
      return on_zone(t, offset(info.first));
    case date::local_info::ambiguous: {
      // The repeated hour: the earlier instant, unless the previous record
      // was already there or later, as the second pass through the hour is.
      const Timestamp earlier = on_zone(t, offset(info.first));
      if (previous && earlier.seconds <= *previous) return on_zone(t, offset(info.second));
      return earlier;
    }
    case date::local_info::nonexistent:
      break;
  }
  const int64_t change = info.second.begin.time_since_epoch().count();
  throw std::invalid_argument(
      format_timestamp(t) + " is no time in " + zone_ + ": its clocks went from " +
      clock_time(change + offset(info.first)) + " to " + clock_time(change + offset(info.second)) +
      " that day (a daylight-saving change)");
}

#else  // built without the date library

bool zone_rules_built_in() { return false; }

struct TimestampReader::Rules {};

TimestampReader::TimestampReader(std::string format, std::string zone,
                                 std::optional<int32_t> fixed_offset)
    : format_(std::move(format)), zone_(std::move(zone)), fixed_offset_(fixed_offset) {
  const char* const missing =
      " is not built in: this csv2forcing was built without the date/tz library (Debian "
      "libhowardhinnant-date-dev; ./setup installs it)";
  if (!zone_.empty()) throw std::invalid_argument(std::string("--timezone") + missing);
  if (!format_.empty()) throw std::invalid_argument(std::string("--time-format") + missing);
}

int32_t TimestampReader::standard_offset(int64_t) const { return fixed_offset_.value_or(0); }

Timestamp TimestampReader::read(std::string_view text, std::optional<int64_t>) const {
  const std::optional<Timestamp> t = parse_timestamp(text);
  if (!t) throw std::invalid_argument(shown_text(text) + " is not a timestamp " + expected());
  return on_file_zone(*t, fixed_offset_);
}

#endif

TimestampReader::~TimestampReader() = default;
TimestampReader::TimestampReader(TimestampReader&&) noexcept = default;
TimestampReader& TimestampReader::operator=(TimestampReader&&) noexcept = default;

std::string TimestampReader::expected() const {
  if (format_.empty()) return "YYYY-MM-DD HH:MM[:SS][Z|+HH:MM]";
  return "of --time-format " + shown_text(format_);
}
