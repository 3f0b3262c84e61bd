/*
 * Reads the numbers of a text file into one flat array, and turns rows of date columns into
 * nanosecond stamps. The file is taken block by block into one buffer, and the unfinished tail of
 * a block moves to the front before the next read, so that words are parsed whole. At each
 * position the inner loop skips a header line, parses a leading time field, or steps over a
 * separator or number. The line count and the line-start flag live across blocks. A malformed word
 * or time ends the read with an exception naming path and line.
 */
#include "numbers.hpp"

#include "calendar.hpp"
#include "format_real.hpp"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <new>
#include <stdexcept>
#include <string_view>
#include <system_error>

namespace {

constexpr size_t BLOCK = 1 << 20;

struct File {
  std::FILE* f;
  ~File() {
    if (f) std::fclose(f);
  }
};

// The carriage return counts as a separator, so a number before a CRLF line end parses without it.
bool is_separator(char c, bool commas) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || (commas && c == ',');
}

[[noreturn]] void bad_word(const std::string& path, int64_t line, const char* b, const char* e) {
  std::string word(b, std::min<size_t>(e - b, 80));
  throw std::invalid_argument(path + " line " + std::to_string(line) +
                              ": expected a real number, found '" + word + "'");
}

// Takes exactly n digits and moves p past them; on failure p stays at the offending character.
bool digits(const char*& p, const char* e, int n, int64_t& v) {
  v = 0;
  for (int i = 0; i < n; ++i, ++p) {
    if (p >= e || *p < '0' || *p > '9') return false;
    v = v * 10 + (*p - '0');
  }
  return true;
}

// Moves p on even when the character differs, which parse_time relies on: after a failed test for
// 'T', p[-1] is the character just consumed, so a space is accepted there too.
bool expect(const char*& p, const char* e, char c) { return p < e && *p++ == c; }

// YYYY-MM-DDTHH:MM:SS, then Z, +HH:MM, -HH:MM or nothing, as the converters
// write the time column.
bool parse_time(const char* p, const char* e, int64_t& seconds, std::string_view& zone) {
  int64_t y, mo, d, h, mi, s;
  if (!digits(p, e, 4, y) || !expect(p, e, '-') || !digits(p, e, 2, mo) || !expect(p, e, '-') ||
      !digits(p, e, 2, d) || !(expect(p, e, 'T') || p[-1] == ' ') || !digits(p, e, 2, h) ||
      !expect(p, e, ':') || !digits(p, e, 2, mi) || !expect(p, e, ':') || !digits(p, e, 2, s))
    return false;
  if (mo < 1 || mo > 12 || d < 1 || d > 31 || h > 24 || mi > 59 || s > 60) return false;
  // The zone is not applied: 1970-01-02T01:00:00+01:00 gives 86400 + 3600 = 90000, the row's own
  // clock.
  seconds = days_from_civil(y, mo, d) * 86400 + h * 3600 + mi * 60 + s;
  // This view points into the caller's text, here the read buffer, and holds only until the
  // buffer's bytes move.
  zone = std::string_view(p, e - p);
  return zone.empty() || zone == "Z" ||
         (zone.size() == 6 && (zone[0] == '+' || zone[0] == '-') && zone[3] == ':');
}

}  // namespace

std::vector<real> read_numbers(const std::string& path, const NumberLayout& layout,
                               TimeColumn* times) {
  std::error_code ec;
  // On some systems fopen opens a directory and only the read fails, so it is refused beforehand.
  if (std::filesystem::is_directory(path, ec))
    throw std::runtime_error(path + ": cannot open: " + std::strerror(EISDIR));
  File in{std::fopen(path.c_str(), "rb")};
  if (!in.f) throw std::runtime_error(path + ": cannot open: " + std::strerror(errno));
  const auto size = std::filesystem::file_size(path, ec);

  // Room for as many values as the file can hold (each takes a character and
  // a separator at least), reserved once: the pages it does not fill are
  // never touched, and so take no memory.
  std::vector<real> values;
  try {
    values.reserve(static_cast<size_t>(size / 2 + 1));
  } catch (const std::bad_alloc&) {
    // A system that will not promise that much: about what the outputs hold
    // (nine to twelve characters a value), grown as needed.
    values.reserve(static_cast<size_t>(size / 8 + 1));
  }
  std::vector<char> buf(BLOCK + 1);
  size_t kept = 0;  // bytes of an unfinished word carried to the front
  int64_t line = 1;
  int32_t skip = layout.skip_lines;
  bool at_line_start = true;
  for (;;) {
    // Without room to grow, fread would be asked for zero bytes, and its zero result would pass
    // for the end of the file.
    if (kept == buf.size() - 1) buf.resize(2 * buf.size());  // a word longer than a block
    const size_t got = std::fread(buf.data() + kept, 1, buf.size() - 1 - kept, in.f);
    if (got == 0 && std::ferror(in.f))
      throw std::runtime_error(path + ": read error: " + std::strerror(errno));
    const bool last = got == 0;
    const char* p = buf.data();
    const char* e = p + kept + got;
    // Only whole words are parsed: the block ends after its last separator
    // unless it is the end of the file.
    const char* stop = e;
    if (!last) {
      while (stop > p && !is_separator(stop[-1], layout.commas)) --stop;
      if (stop == p) {  // no separator in the whole block yet
        kept += got;
        continue;
      }
    }
    while (p < stop) {
      // Blank lines give no time, so they are left to the separator branch.
      if (skip > 0 || (layout.time_column && at_line_start && *p != '\n' && *p != '\r')) {
        const char* nl = static_cast<const char*>(std::memchr(p, '\n', stop - p));
        const char* field_end = nl ? nl : stop;
        if (skip == 0) {  // the first field only
          const char* c = static_cast<const char*>(std::memchr(p, ',', field_end - p));
          if (c) field_end = c + 1;
        }
        // Breaking here leaves p at the start of the header line or time field, so the whole of it
        // is carried over and tried again with more text.
        if (!nl && field_end == stop && !last) break;  // the line goes on in the next block
        if (skip > 0) {
          if (!nl) {
            p = stop;
            break;
          }
          --skip;
          ++line;
          p = nl + 1;
          at_line_start = true;
        } else {
          const char* time_end = field_end > p && field_end[-1] == ',' ? field_end - 1 : field_end;
          int64_t seconds = 0;
          std::string_view zone;
          if (!parse_time(p, time_end, seconds, zone))
            throw std::invalid_argument(path + " line " + std::to_string(line) +
                                        ": expected a time such as 2011-04-17T09:00:00, found '" +
                                        std::string(p, std::min<size_t>(time_end - p, 80)) + "'");
          if (times) {
            // The test is on the seconds, not the zone, because an empty zone is a valid one that
            // later rows must match as well.
            if (times->seconds.empty()) {
              times->zone = zone;
            } else if (zone != times->zone) {
              throw std::invalid_argument(path + " line " + std::to_string(line) + ": the time '" +
                                          std::string(p, time_end) + "' is not in the zone '" +
                                          times->zone + "' of the rows before it");
            }
            times->seconds.push_back(seconds);
          }
          // A newline that ends the field stays unread, so the separator branch counts it once.
          p = field_end;
          at_line_start = false;
        }
        continue;
      }
      const char c = *p;
      if (is_separator(c, layout.commas)) {
        if (c == '\n') {
          ++line;
          at_line_start = true;
        }
        ++p;
        continue;
      }
      at_line_start = false;
      const char* w = p;
      while (w < stop && !is_separator(*w, layout.commas)) ++w;
      real v;
      auto [q, err] = std::from_chars(p, w, v);
      // The whole word must be used up: "1.5x" stops at the x, and "+1.5" fails because from_chars
      // takes no leading plus.
      if (q != w || err == std::errc::invalid_argument) bad_word(path, line, p, w);
      if (err == std::errc::result_out_of_range)
        throw std::invalid_argument(path + " line " + std::to_string(line) +
                                    ": real number out of range: '" + std::string(p, w) + "'");
      values.push_back(v);
      p = w;
    }
    if (last) break;
    // The tail from p to e may overlap its new place, hence memmove.
    kept = e - p;
    std::memmove(buf.data(), p, kept);
  }
  return values;
}

// Rows lie one after another, each with at least four columns; the caller checks that.
std::vector<int64_t> record_stamps(const real* values, int64_t rows, int64_t columns) {
  std::vector<int64_t> stamps(static_cast<size_t>(rows));
  for (int64_t r = 0; r < rows; ++r) {
    const real* v = values + r * columns;
    const double y = v[0], m = v[1], d = v[2];
    // A NaN differs from its own floor, so it fails here, before the casts to integers.
    const bool whole = y == std::floor(y) && m == std::floor(m) && d == std::floor(d);
    if (!whole || m < 1 || m > 12 || d < 1 ||
        d > days_in_month(static_cast<int32_t>(y), static_cast<int32_t>(m)))
      throw std::invalid_argument("record " + std::to_string(r + 1) + ": " + format_real(v[0]) +
                                  "-" + format_real(v[1]) + "-" + format_real(v[2]) +
                                  " is no date");
    // Rounded half to even, as numpy rounds.
    const auto seconds = static_cast<int64_t>(std::nearbyint(static_cast<double>(v[3]) * 3600));
    const int64_t days =
        days_from_civil(static_cast<int64_t>(y), static_cast<int64_t>(m), static_cast<int64_t>(d));
    // For 1970, 1, 2, 1.5 this is (1 * 86400 + 5400) * 10^9, or 91800 seconds in nanoseconds. An
    // hour of 24 carries into the next day.
    stamps[r] = (days * 86400 + seconds) * 1000000000;
  }
  return stamps;
}
