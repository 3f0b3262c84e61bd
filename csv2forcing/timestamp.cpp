/*
 * Turns the text of a timestamp into calendar fields plus one count of seconds, and turns such
 * counts back into text. Parsing checks the form by fixed positions first, then the ranges, and
 * computes the count last, with the zone's offset taken off. That count lets rows with different
 * offsets be compared, and a clock for output is just a number of seconds to add to it. A row
 * should pass zone_mismatch against the first row before that shift is used, since a count without
 * a zone is not in UTC.
 */
#include "timestamp.hpp"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "calendar.hpp"
#include "real.hpp"
#include "record_writer.hpp"

namespace {

constexpr int64_t SECONDS_PER_DAY = 86400;
constexpr int64_t SECONDS_PER_HOUR = 3600;

// Exactly `width` digits at text[at...].
bool digits(std::string_view text, size_t at, size_t width, int32_t& v) {
  if (at + width > text.size()) return false;
  for (size_t i = at; i < at + width; ++i)
    if (text[i] < '0' || text[i] > '9') return false;
  // The loop has ruled out signs, blanks and short runs, and the widths used here, 2 and 4, fit
  // int32_t, so the conversion cannot fail.
  std::from_chars(text.data() + at, text.data() + at + width, v);
  return true;
}

// "Z", or an offset from UTC "+HH:MM", "+HHMM" or "+HH" (a minus for zones
// west of Greenwich), in seconds; at most 18 hours, as far as clocks go.
std::optional<int32_t> utc_offset(std::string_view zone) {
  if (zone == "Z" || zone == "z") return 0;
  if (zone.empty() || (zone[0] != '+' && zone[0] != '-')) return std::nullopt;
  int32_t hours = 0, minutes = 0;
  // The length picks the form, so "+5" and "+1:00" are refused; for "+05" the minutes stay 0.
  const bool ok = (zone.size() == 3 && digits(zone, 1, 2, hours)) ||
                  (zone.size() == 5 && digits(zone, 1, 2, hours) && digits(zone, 3, 2, minutes)) ||
                  (zone.size() == 6 && digits(zone, 1, 2, hours) && zone[3] == ':' &&
                   digits(zone, 4, 2, minutes));
  // "+18:00" gives 1080 and passes, "+18:01" does not; this also bounds the hours.
  if (!ok || minutes > 59 || hours * 60 + minutes > 18 * 60) return std::nullopt;
  const int32_t seconds = hours * 3600 + minutes * 60;
  return zone[0] == '-' ? -seconds : seconds;
}

// "+01:00", "-03:30", "+00:23:05": an offset in seconds as a clock shows it.
std::string signed_hours(int64_t seconds) {
  // Splitting the magnitude keeps the sign out of the minutes: -12600 becomes 3 and 30, shown as
  // "-03:30".
  const int64_t a = seconds < 0 ? -seconds : seconds;
  char text[32];
  int n = std::snprintf(text, sizeof text, "%c%02lld:%02lld", seconds < 0 ? '-' : '+',
                        static_cast<long long>(a / 3600), static_cast<long long>(a % 3600 / 60));
  if (a % 60 != 0)
    n += std::snprintf(text + n, sizeof text - n, ":%02lld", static_cast<long long>(a % 60));
  return std::string(text, n);
}

}  // namespace

std::string utc_clock(int64_t seconds) {
  return seconds == 0 ? "UTC" : "UTC" + signed_hours(seconds);
}

real Timestamp::hour_of_day() const {
  return static_cast<real>(hour + minute / 60.0 + second / 3600.0);
}

std::optional<Timestamp> parse_timestamp(std::string_view text) {
  // 0123456789012345678
  // YYYY-MM-DDTHH:MM:SS
  Timestamp t;
  // The fixed positions read below, up to text[15], rely on this length.
  if (text.size() < 16) return std::nullopt;
  if (!digits(text, 0, 4, t.year) || text[4] != '-' || !digits(text, 5, 2, t.month) ||
      text[7] != '-' || !digits(text, 8, 2, t.day) || !(text[10] == 'T' || text[10] == ' ') ||
      !digits(text, 11, 2, t.hour) || text[13] != ':' || !digits(text, 14, 2, t.minute))
    return std::nullopt;
  // Where the zone would start. A cut-off ":5" is left to utc_offset, which refuses it for lacking
  // a sign.
  size_t at = 16;
  if (text.size() >= 19 && text[16] == ':') {
    if (!digits(text, 17, 2, t.second)) return std::nullopt;
    at = 19;
  }
  if (at < text.size()) {
    const auto offset = utc_offset(text.substr(at));
    if (!offset) return std::nullopt;
    t.zoned = true;
    t.utc_offset = *offset;
  }
  // The month is checked before days_in_month is called with it. A leap second, :60, is refused.
  if (t.month < 1 || t.month > 12 || t.day < 1 || t.day > days_in_month(t.year, t.month) ||
      t.hour > 23 || t.minute > 59 || t.second > 59)
    return std::nullopt;
  // 01:00+01:00 on 1970-01-01 gives 3600 - 3600 = 0.
  t.seconds = days_from_civil(t.year, t.month, t.day) * SECONDS_PER_DAY + t.hour * 3600 +
              t.minute * 60 + t.second - t.utc_offset;
  return t;
}

Timestamp timestamp_at(int64_t seconds) {
  Timestamp t;
  t.seconds = seconds;
  int64_t days = seconds / SECONDS_PER_DAY;
  int64_t rest = seconds % SECONDS_PER_DAY;
  // Division truncates toward zero, so times before 1970 need a borrowed day: -1 gives day 0, rest
  // -1, then day -1, rest 86399, which is 23:59:59 on 1969-12-31.
  if (rest < 0) {
    rest += SECONDS_PER_DAY;
    --days;
  }
  int64_t year = 0, month = 0, day = 0;
  civil_from_days(days, year, month, day);
  t.year = static_cast<int32_t>(year);
  t.month = static_cast<int32_t>(month);
  t.day = static_cast<int32_t>(day);
  t.hour = static_cast<int32_t>(rest / 3600);
  t.minute = static_cast<int32_t>(rest % 3600 / 60);
  t.second = static_cast<int32_t>(rest % 60);
  return t;
}

std::string format_timestamp(const Timestamp& t) {
  char text[32];
  int n = std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d", t.year, t.month, t.day,
                        t.hour, t.minute);
  if (t.second != 0) n += std::snprintf(text + n, sizeof text - n, ":%02d", t.second);
  std::string s(text, n);
  if (t.zoned) s += t.utc_offset == 0 ? "Z" : signed_hours(t.utc_offset);
  return s;
}

OutputClock output_clock(const ClockOption& option, const Timestamp& first) {
  const char* const unzoned =
      " has no time zone: give the timestamps with Z (UTC) or their offset from UTC";
  const auto value = [](double v) { return format_real(static_cast<real>(v)); };
  // Tested first, so a longitude wins if both options are set. Either shift counts from UTC, hence
  // the need for a zone.
  if (option.longitude) {
    if (!first.zoned)
      throw std::invalid_argument(format_timestamp(first) + unzoned +
                                  " for --longitude to shift them to solar time");
    // Mean solar noon comes 4 minutes earlier for every degree east of
    // Greenwich; whole seconds are as fine as the timestamps are.
    const int64_t shift = std::llround(*option.longitude / 15 * SECONDS_PER_HOUR);
    return {shift, "time: mean solar time at longitude " + value(*option.longitude) + ", " +
                       utc_clock(shift) + " (--longitude " + value(*option.longitude) + ")"};
  }
  if (option.utc_offset) {
    if (!first.zoned)
      throw std::invalid_argument(format_timestamp(first) + unzoned + " for --utc-offset");
    const int64_t shift = std::llround(*option.utc_offset * SECONDS_PER_HOUR);
    return {shift,
            "time: " + utc_clock(shift) + " (--utc-offset " + value(*option.utc_offset) + ")"};
  }
  if (!first.zoned) return {0, ""};
  // Later rows with another offset land on the first row's clock: after a first row at +01:00,
  // 12:00+02:00 is written as 11:00.
  return {first.utc_offset, "time: " + utc_clock(first.utc_offset) +
                                " as written (the first row's zone), not shifted to solar time"};
}

std::optional<std::string> zone_mismatch(const Timestamp& first, const Timestamp& t) {
  // Only the presence of a zone is compared; differing offsets are accepted.
  if (first.zoned == t.zoned) return std::nullopt;
  return format_timestamp(t) +
         (t.zoned ? " has a time zone and the first row's has none"
                  : " has no time zone and the first row's has one") +
         ": give every timestamp with Z or an offset from UTC, or none";
}
