/*
 * Reads the header of a station file into a StationHeader and leaves the reader at the first data
 * row. The first line decides the layout: SMET is tested first, then TOA5, and anything else is
 * taken as a plain CSV header row. Each layout has its own function, which goes on from the line
 * already read, so the reader must be at the start of the file. The SMET branch also changes how
 * the reader splits lines, and that setting stays in force for the data rows.
 */
#include "station_header.hpp"

#include <charconv>
#include <cmath>
#include <string_view>

#include "errors.hpp"

namespace {

// The result is a view into the caller's text, so it is valid only as long as that text is
// unchanged.
std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// Changes ASCII letters alone, so the bytes of a UTF-8 character pass through and the locale has
// no effect.
std::string lower(std::string_view s) {
  std::string t(s);
  for (char& c : t)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return t;
}

// The number must fill the whole text: "3.5x" stops from_chars short of the end and gives nullopt.
// "nan" and "inf" do parse, and are turned away by the isfinite test.
std::optional<double> number_in(std::string_view text) {
  const char* b = text.data();
  const char* e = b + text.size();
  // from_chars takes no leading plus sign, so it is stepped over; a lone "+" keeps its sign and is
  // refused.
  if (e - b > 1 && *b == '+') ++b;
  double v = 0;
  const auto [end, ec] = std::from_chars(b, e, v);
  if (ec != std::errc() || end != e || b == e || !std::isfinite(v)) return std::nullopt;
  return v;
}

// Expects trimmed text. The blank after the word keeps a CSV header whose first name merely begins
// with SMET from matching; a bare "SMET" matches and is then refused by smet_header for its
// missing fields.
bool is_smet(const std::string& first) { return first.starts_with("SMET ") || first == "SMET"; }

StationHeader csv_header(CsvReader& in, const std::string& first) {
  StationHeader h;
  std::vector<std::string> fields;
  in.split(first, fields);
  h.line = in.line();
  // One field with a semicolon or tab inside means another separator was used, which would
  // otherwise pass as a single oddly named column.
  if (fields.size() == 1 && fields[0].find_first_of(";\t") != std::string::npos)
    throw InputError(in.name(), in.line(),
                     "the header row holds no comma: the columns must be separated by commas");
  for (std::string& f : fields) h.columns.push_back(ColumnHeader{std::move(f), "", ""});
  return h;
}

// Lines 2 to 4 of a TOA5 file: the names, their units and their processing,
// one field for each column.
StationHeader toa5_header(CsvReader& in) {
  StationHeader h;
  h.format = StationFormat::TOA5;
  std::vector<std::string> names, units, processing;
  const char* const what[] = {"column names", "units", "processing"};
  std::vector<std::string>* lines[] = {&names, &units, &processing};
  for (int i = 0; i < 3; ++i) {
    if (!in.next_row(*lines[i]))
      throw InputError(in.name(), std::string("a TOA5 file that ends before its line of ") +
                                      what[i] + " (four header lines: environment, names, units, "
                                                "processing)");
    if (i == 0) h.line = in.line();
    if (lines[i]->size() != names.size())
      throw InputError(in.name(), in.line(),
                       std::string("the TOA5 line of ") + what[i] + " has " +
                           std::to_string(lines[i]->size()) + " fields, the line of names " +
                           std::to_string(names.size()));
  }
  for (size_t i = 0; i < names.size(); ++i)
    h.columns.push_back(ColumnHeader{names[i], units[i], processing[i]});
  return h;
}

// The numbers of a SMET header value, one for each field.
std::vector<double> smet_numbers(const CsvReader& in, const std::string& key,
                                 const std::string& value, size_t nfields) {
  std::vector<std::string> items;
  in.split(value, items);
  std::vector<double> numbers;
  for (const std::string& item : items) {
    const auto v = number_in(item);
    if (!v)
      throw InputError(in.name(), in.line(),
                       "SMET " + key + ": expected a number, found " + shown_text(item));
    numbers.push_back(*v);
  }
  if (numbers.size() != nfields)
    throw InputError(in.name(), in.line(),
                     "SMET " + key + " has " + std::to_string(numbers.size()) +
                         " values, the fields are " + std::to_string(nfields));
  return numbers;
}

StationHeader smet_header(CsvReader& in, const std::string& first) {
  StationHeader h;
  h.format = StationFormat::SMET;
  // Must come before the first split, since the signature, the fields and the scaling values are
  // all separated by blanks.
  in.split_at_blanks();
  std::vector<std::string> signature;
  in.split(first, signature);
  if (signature.size() < 3 || lower(signature[2]) != "ascii")
    throw InputError(in.name(), in.line(),
                     "only ASCII SMET files are read (the first line is \"SMET 1.1 ASCII\"), "
                     "found " +
                         shown_text(first));
  std::string text;
  bool in_header = false;
  std::string offsets, multipliers;
  int32_t offsets_line = 0, multipliers_line = 0;
  for (;;) {
    if (!in.next_text(text))
      throw InputError(in.name(), "a SMET file that ends before its [DATA] section");
    // This view and the value cut from it point into text, which the next pass overwrites, so
    // whatever is kept beyond the pass is copied into a string.
    const std::string_view t = trim(text);
    // Tested before the section checks, so comment lines may also stand ahead of [HEADER].
    if (t.starts_with("#")) continue;
    const std::string section = lower(t);
    if (section == "[header]") {
      in_header = true;
      continue;
    }
    if (section == "[data]") break;
    const size_t eq = t.find('=');
    if (!in_header || eq == std::string_view::npos)
      throw InputError(in.name(), in.line(),
                       "expected [HEADER], a key = value line of the header or [DATA], found " +
                           shown_text(t));
    const std::string key = lower(trim(t.substr(0, eq)));
    std::string_view value = trim(t.substr(eq + 1));
    // A trailing comment is cut off: "-999 # none" leaves "-999".
    if (const size_t hash = value.find('#'); hash != std::string_view::npos)
      value = trim(value.substr(0, hash));
    // Keys not listed in this chain are passed over without an error.
    if (key == "fields") {
      std::vector<std::string> names;
      in.split(std::string(value), names);
      // A repeated fields line replaces the earlier names instead of adding to them.
      h.columns.clear();
      for (std::string& n : names) h.columns.push_back(ColumnHeader{std::move(n), "", ""});
      h.line = in.line();
    } else if (key == "nodata") {
      // A SMET file marks its missing values with one number; a word here
      // would leave that number to pass for data.
      if (!number_in(value))
        throw InputError(in.name(), in.line(),
                         "SMET nodata takes the number that marks a missing value, found " +
                             shown_text(value));
      // Kept as text because the record converter compares a mark both as text and as a number.
      h.missing.emplace_back(value);
    } else if (key == "tz") {
      const auto hours = number_in(value);
      if (!hours || std::fabs(*hours) > 18)
        throw InputError(in.name(), in.line(),
                         "SMET tz takes the timestamps' hours ahead of UTC, -18 to 18, found " +
                             shown_text(value));
      // Fractional zones are kept to the second: 5.5 gives 19800, -3.5 gives -12600.
      h.utc_offset = static_cast<int32_t>(std::lround(*hours * 3600));
    } else if (key == "units_offset") {
      // Only stored here, as the number of fields may not be known yet; the line number is kept
      // for error messages and to show that the key was given.
      offsets = value;
      offsets_line = in.line();
    } else if (key == "units_multiplier") {
      multipliers = value;
      multipliers_line = in.line();
    }
  }
  if (h.columns.empty())
    throw InputError(in.name(), in.line(), "the SMET header names no fields (fields = ...)");
  // Checked once the fields are known, whichever order the header gives them in.
  struct Scaling {
    const std::string* text;
    int32_t line;
    const char* key;
    // The column member the numbers go into, so that both keys share one loop.
    double ColumnHeader::*member;
  };
  for (const Scaling& s : {Scaling{&offsets, offsets_line, "units_offset", &ColumnHeader::raw_offset},
                           Scaling{&multipliers, multipliers_line, "units_multiplier",
                                   &ColumnHeader::raw_mul}}) {
    if (s.line == 0) continue;
    const std::vector<double> v = [&] {
      try {
        return smet_numbers(in, s.key, *s.text, h.columns.size());
      } catch (const InputError& e) {
        // By now the reader stands at [DATA], so the error is thrown again with the line that
        // holds the values.
        throw InputError(in.name(), s.line, e.reason);
      }
    }();
    for (size_t i = 0; i < v.size(); ++i) h.columns[i].*s.member = v[i];
  }
  return h;
}

}  // namespace

// The trimmed copy serves the SMET test alone; the layout functions get the line as it was read.
// TOA5 must be the exact first field, in capitals.
StationHeader read_station_header(CsvReader& in) {
  std::string first;
  if (!in.next_text(first)) throw InputError(in.name(), "empty: no header row");
  if (is_smet(std::string(trim(first)))) return smet_header(in, first);
  std::vector<std::string> fields;
  in.split(first, fields);
  if (!fields.empty() && fields[0] == "TOA5") return toa5_header(in);
  return csv_header(in, first);
}

const char* format_name(StationFormat f) {
  switch (f) {
    case StationFormat::TOA5:
      return "TOA5";
    case StationFormat::SMET:
      return "SMET";
    case StationFormat::CSV:
      // CSV leaves the switch for the return below, which also gives every path a result.
      break;
  }
  return "CSV";
}
