/*
 * Turns the year, month, day and hour of a model record into an ISO 8601 time, and the clock
 * options of the command line into the TimeZone that shapes it. time_zone reduces either option to
 * the seconds by which the clock runs ahead of UTC; iso_time takes that result, gets the hours
 * from stamp_hours, and either shifts them to UTC or appends the offset. Bad options and
 * impossible dates throw std::invalid_argument.
 */
#include "csv_time.hpp"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "calendar.hpp"

namespace {

// A number of the command line, read whole, a leading '+' with it ("+5.77",
// as csv2forcing takes it).
double number(const std::string& text, const char* option) {
  double v = 0;
  const char* first = text.data();
  const char* last = first + text.size();
  // std::from_chars takes no leading '+', so it is skipped here, but not before a second sign:
  // "+-5" would otherwise read as -5.
  if (text.size() > 1 && *first == '+' && first[1] != '+' && first[1] != '-') ++first;
  const auto [ptr, ec] = std::from_chars(first, last, v);
  // from_chars stops at the first character it can't use and accepts "inf" and "nan", hence the
  // last two tests.
  if (ec != std::errc() || ptr != last || !std::isfinite(v))
    throw std::invalid_argument(std::string(option) + " " + text + ": not a number");
  return v;
}

// "+hh:mm" or "-hh:mm", or hours as a number ("1", "-3.5", "+5.75").
int32_t offset_minutes(const std::string& text) {
  const auto digit = [&](size_t k) { return text[k] >= '0' && text[k] <= '9'; };
  // The size test comes first and keeps the indexing in bounds; "+5.75" falls through to number().
  if (text.size() == 6 && (text[0] == '+' || text[0] == '-') && text[3] == ':' && digit(1) &&
      digit(2) && digit(4) && digit(5)) {
    const int32_t hh = (text[1] - '0') * 10 + (text[2] - '0');
    const int32_t mm = (text[4] - '0') * 10 + (text[5] - '0');
    if (mm >= 60) throw std::invalid_argument("--utc-offset " + text + ": minutes beyond 59");
    // The sign covers the whole sum: "-05:30" is -330 minutes, not -270.
    return (text[0] == '-' ? -1 : 1) * (hh * 60 + mm);
  }
  const double minutes = number(text, "--utc-offset") * 60;
  // 5.75 h is 345 minutes and passes; 0.01 h is 0.6 minutes and is refused. The tolerance absorbs
  // binary rounding of decimal hours.
  if (std::abs(minutes - std::round(minutes)) > 1e-6)
    throw std::invalid_argument("--utc-offset " + text +
                                ": an offset of hours and whole minutes (1, -3.5, 5.75 or "
                                "+05:45); for a solar-time clock give --longitude");
  return static_cast<int32_t>(std::lround(minutes));
}

bool whole(real v) { return std::isfinite(v) && v == std::trunc(v); }

}  // namespace

double stamp_hours(real year, real month, real day, real hour) {
  // The range tests precede the casts to int32_t. The hour may pass 24: hour 26 of the 15th equals
  // hour 2 of the 16th.
  if (!whole(year) || !whole(month) || !whole(day) || month < 1 || month > 12 || day < 1 ||
      std::abs(year) > 1e6 ||
      day > days_in_month(static_cast<int32_t>(year), static_cast<int32_t>(month)) ||
      !std::isfinite(hour) || std::abs(hour) > 1e6) {
    char buf[160];
    std::snprintf(buf, sizeof buf, "Year %g, Month %g, Day %g, Hour %g is no date and time",
                  static_cast<double>(year), static_cast<double>(month), static_cast<double>(day),
                  static_cast<double>(hour));
    throw std::invalid_argument(buf);
  }
  return static_cast<double>(days_from_civil(
             static_cast<int64_t>(year), static_cast<int64_t>(month), static_cast<int64_t>(day))) *
             24 +
         static_cast<double>(hour);
}

TimeZone time_zone(const std::optional<std::string>& utc_offset,
                   const std::optional<std::string>& longitude) {
  if (utc_offset && longitude)
    throw std::invalid_argument("give --utc-offset or --longitude, not both");
  TimeZone zone;
  if (utc_offset) {
    const int32_t minutes = offset_minutes(*utc_offset);
    // Also stops "+99:59", whose hours offset_minutes leaves unchecked.
    if (std::abs(minutes) >= 24 * 60)
      throw std::invalid_argument("--utc-offset " + *utc_offset +
                                  ": an offset must be less than 24 hours");
    zone.kind = TimeZone::OFFSET;
    zone.offset_seconds = minutes * 60;
  } else if (longitude) {
    const double degrees = number(*longitude, "--longitude");
    if (std::abs(degrees) > 180)
      throw std::invalid_argument("--longitude " + *longitude +
                                  ": a longitude is -180 to 180 degrees, east positive");
    zone.kind = TimeZone::UTC;
    // Solar time runs ahead of UTC by 4 minutes per degree east.
    zone.offset_seconds = static_cast<int32_t>(std::lround(degrees * 240));
  }
  return zone;
}

std::string iso_time(real year, real month, real day, real hour, const TimeZone& zone) {
  // Rounding before the split lets 59.9999 s carry into the minute instead of printing as 60.
  int64_t seconds = std::llround(stamp_hours(year, month, day, hour) * 3600);
  if (zone.kind == TimeZone::UTC) seconds -= zone.offset_seconds;
  // Floors, where plain division truncates towards zero: -1 s gives day -1 and 86399 s of that
  // day.
  const int64_t days = seconds >= 0 ? seconds / 86400 : -((-seconds + 86399) / 86400);
  const int64_t of_day = seconds - days * 86400;
  int64_t y = 0, m = 0, d = 0;
  civil_from_days(days, y, m, d);
  char buf[64];
  int n = std::snprintf(
      buf, sizeof buf, "%04lld-%02lld-%02lldT%02lld:%02lld:%02lld", static_cast<long long>(y),
      static_cast<long long>(m), static_cast<long long>(d), static_cast<long long>(of_day / 3600),
      static_cast<long long>(of_day / 60 % 60), static_cast<long long>(of_day % 60));
  if (zone.kind == TimeZone::UTC) {
    buf[n++] = 'Z';
    buf[n] = '\0';
  } else if (zone.kind == TimeZone::OFFSET) {
    // The sign is printed apart from the hours, so -30 minutes keeps it: "-00:30".
    const int32_t minutes = std::abs(zone.offset_seconds) / 60;
    std::snprintf(buf + n, sizeof buf - n, "%c%02d:%02d", zone.offset_seconds < 0 ? '-' : '+',
                  minutes / 60, minutes % 60);
  }
  return buf;
}
