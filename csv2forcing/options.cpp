/*
 * Turns the command line into an Options, or throws InputError by way of usage_error at the first
 * thing it refuses. parse_options walks the arguments once, with options and file names in any
 * order, while the helpers read numbers, lists and layouts and check each value as it comes. Rules
 * that tie several options together wait until the walk is over, because an option may stand
 * before the one it depends on. A repeated option with a single value keeps the last one;
 * --columns, --ignore and --missing add to their lists.
 */
#include "options.hpp"

#include <charconv>
#include <cmath>
#include <string_view>
#include <type_traits>

#include "csv_reader.hpp"
#include "errors.hpp"
#include "real.hpp"
#include "record_writer.hpp"

namespace {

const char* const COMMAND_LINE = "command line";

// Being noreturn, it can end a branch in a function that has to return a value, and code after a
// failed check is never reached.
[[noreturn]] void usage_error(const std::string& what) {
  throw InputError(COMMAND_LINE, what + " (csv2forcing --help shows the usage)");
}

// The number an option's text holds, all of it: a real ("a number") or an
// int32_t ("an integer").
template <class T>
T option_value(const std::string& option, const std::string& text) {
  T v = 0;
  const char* b = text.data();
  const char* e = b + text.size();
  // from_chars does not accept a leading plus, so the one in "+5" is stepped over. "+-5" and "++5"
  // keep theirs and fail below.
  if (e - b > 1 && *b == '+' && b[1] != '+' && b[1] != '-') ++b;
  const auto [end, ec] = std::from_chars(b, e, v);
  // The end test refuses trailing text, so "3h" is no number and "1.5" no integer. A value too
  // large for T comes back in ec, and isfinite turns away "inf" and "nan", which from_chars reads
  // as valid reals.
  if (ec != std::errc() || end != e || !std::isfinite(static_cast<double>(v)))
    usage_error(option + (std::is_integral_v<T> ? " takes an integer" : " takes a number") +
                ", found " + shown_text(text));
  return v;
}

// "Tair=ta_K,Rain=p_mm,Battery=skip"
std::vector<ColumnMapping> column_mappings(const std::string& text) {
  std::vector<ColumnMapping> mappings;
  size_t at = 0;
  for (;;) {
    const size_t comma = text.find(',', at);
    const std::string item =
        text.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
    // The first equals sign divides the pair, so a header name that contains one cannot be given
    // here, nor can one with a comma.
    const size_t eq = item.find('=');
    if (eq == std::string::npos || eq == 0 || eq + 1 == item.size())
      usage_error("--columns takes HEADER=QUANTITY[_UNIT] pairs separated by commas, found " +
                  shown_text(item));
    mappings.emplace_back(item.substr(0, eq), item.substr(eq + 1));
    if (comma == std::string::npos) return mappings;
    at = comma + 1;
  }
}

// "RECORD,Battery": the items of a comma-separated list, none empty.
std::vector<std::string> list_items(const std::string& option, const std::string& text) {
  std::vector<std::string> items;
  size_t at = 0;
  for (;;) {
    const size_t comma = text.find(',', at);
    std::string item = text.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
    // An empty text, a doubled comma as in "a,,b" and a comma at the end all lead here.
    if (item.empty())
      usage_error(option + " takes a list of values separated by commas, found " +
                  shown_text(text));
    items.push_back(std::move(item));
    if (comma == std::string::npos) return items;
    at = comma + 1;
  }
}

// "ta=6,ws=3,all=2": the longest gap in hours filled of each quantity named,
// or of every quantity not named.
void max_gaps(const std::string& option, const std::string& text, Options& opt) {
  for (const std::string& item : list_items(option, text)) {
    const size_t eq = item.find('=');
    if (eq == std::string::npos || eq == 0)
      usage_error(option + " takes QUANTITY=HOURS pairs separated by commas, found " +
                  shown_text(item));
    const std::string name = item.substr(0, eq);
    // The quantity goes into the option's name for messages, so a bad number in "ta=x" is reported
    // under "--max-gap ta".
    const double hours = option_value<double>(option + " " + name, item.substr(eq + 1));
    if (hours < 0) usage_error(option + " " + name + " takes 0 hours or more");
    if (name == "all") {
      // Kept apart from the named limits, so "all=2,ta=6" and "ta=6,all=2" store the same
      // settings.
      opt.default_max_gap = hours;
      continue;
    }
    const std::optional<Quantity> q = quantity_named(name);
    // quantity_named also knows the timestamp, which is no measured value with gaps to fill, so it
    // is refused like an unknown name.
    if (!q || *q == Quantity::TIMESTAMP)
      usage_error(option + ": unknown quantity " + shown_text(name) +
                  " (ta, p, ws, rh, qsi, qnet, qg, qli or all)");
    opt.max_gap.emplace_back(*q, hours);
  }
}

// A --time-format layout: text and the strftime fields of a date and a time
// of day, no others (a locale's %c or %X says nothing a station file can rely on).
void check_time_format(const std::string& format) {
  static const std::string FIELDS = "YymdejbBhHIpMSTRFz%";
  const std::string known = " (known: %Y %y %m %d %e %j %b %B %h %H %I %p %M %S %T %R %F %z %Ez %%)";
  if (format.find('%') == std::string::npos)
    usage_error("--time-format takes a layout of strftime fields such as \"%d/%m/%Y %H:%M\", "
                "found " + shown_text(format));
  for (size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%') continue;
    const size_t at = i;
    // Steps over the modifier so that the test below sees the z of "%Ez". In "%Ey" the E is not
    // skipped, is not in FIELDS, and the message shows "%E".
    if (i + 1 < format.size() && (format[i + 1] == 'E' || format[i + 1] == 'O') &&
        i + 2 < format.size() && format[i + 2] == 'z')
      ++i;
    if (i + 1 >= format.size() || FIELDS.find(format[i + 1]) == std::string::npos)
      usage_error("--time-format: " + shown_text(format.substr(at, i + 2 - at)) +
                  " is no field of a date and time" + known);
    // Moves past the field's letter as well; otherwise the second sign of "%%" would be taken as
    // the start of another field.
    ++i;
  }
}

// The wind is carried between heights over a surface of roughness zo: all
// three are needed, and both heights must stand above zo.
void check_heights(const Options& opt) {
  // Each !! turns an optional into 0 or 1 by whether it holds a value, so the sum tells none, some
  // or all three.
  const int given = !!opt.wind_height + !!opt.temperature_height + !!opt.roughness;
  if (given == 0) return;
  if (given != 3)
    usage_error(
        "--wind-height, --temperature-height and --roughness go together: the wind is carried "
        "from its height to the temperature height over the snow's roughness, give all three");
  if (!(*opt.wind_height > *opt.roughness && *opt.temperature_height > *opt.roughness))
    usage_error("--roughness " + format_real(static_cast<real>(*opt.roughness)) +
                " m is not below the instrument heights: the logarithmic profile holds above zo");
  // Both logarithms are of numbers above 1 here. Heights of 10 m for the wind and 2 m for the
  // temperature over 0.005 m give ln 400 / ln 2000, about 0.79.
  const double ratio = std::log(*opt.temperature_height / *opt.roughness) /
                       std::log(*opt.wind_height / *opt.roughness);
  // Extreme inputs pass the comparison above and still fail: if both quotients overflow, infinity
  // over infinity is NaN. The cast tests the ratio in real as well, the type wind_height_factor
  // returns.
  if (!std::isfinite(ratio) || !std::isfinite(static_cast<real>(ratio)))
    usage_error("--wind-height, --temperature-height and --roughness give no wind profile: "
                "heights of metres and a roughness of millimetres to centimetres, say");
}

}  // namespace

Options parse_options(int argc, char* argv[]) {
  Options opt;
  std::vector<std::string> files;
  // These record that an option was given at all, which its value cannot show:
  // "--fill-precipitation refuse" sets what is already the default.
  bool precipitation_option = false, max_gap_option = false;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    // Arguments with a single dash, such as "-x", count as file names.
    if (arg.size() < 2 || !arg.starts_with("--")) {
      files.push_back(arg);
      continue;
    }
    std::string value;
    bool has_value = false;
    if (const size_t eq = arg.find('='); eq != std::string::npos) {
      value = arg.substr(eq + 1);
      arg = arg.substr(0, eq);
      has_value = true;
    }
    // Takes the text after "=" if there was one, else the next argument, whatever it looks like,
    // so "--u0 -5" works. It moves the loop's i forward, so a branch must call it just once or it
    // would swallow a further argument.
    auto next = [&]() -> std::string {
      if (has_value) return value;
      if (i + 1 >= argc) usage_error(arg + " needs a value");
      return argv[++i];
    };
    if (arg == "--dt") {
      opt.dt = option_value<real>(arg, next());
      if (!(opt.dt > 0 && opt.dt <= 24))
        usage_error("--dt takes a step above 0 and at most 24 hours");
    } else if (arg == "--u0") {
      opt.u0 = option_value<real>(arg, next());
    } else if (arg == "--w0") {
      opt.w0 = option_value<real>(arg, next());
      if (opt.w0 < 0) usage_error("--w0 takes a water equivalent of 0 m or more");
    } else if (arg == "--tausn0") {
      opt.tausn0 = option_value<real>(arg, next());
    } else if (arg == "--ts0") {
      opt.ts0 = option_value<real>(arg, next());
    } else if (arg == "--nskip") {
      opt.nskip = option_value<int32_t>(arg, next());
      if (opt.nskip < 0) usage_error("--nskip takes 0 or more records");
    } else if (arg == "--condmethod") {
      opt.condmethod = option_value<int32_t>(arg, next());
    } else if (arg == "--iqgopt") {
      opt.iqgopt = option_value<int32_t>(arg, next());
    } else if (arg == "--rh") {
      const std::string v = next();
      if (v == "percent")
        opt.rh = RhScale::PERCENT;
      else if (v == "fraction")
        opt.rh = RhScale::FRACTION;
      else if (v == "auto")
        opt.rh = RhScale::AUTO;
      else
        usage_error("--rh takes percent, fraction or auto, found " + shown_text(v));
    } else if (arg == "--stamp") {
      const std::string v = next();
      if (v == "start")
        opt.stamp = StampAt::START;
      else if (v == "end")
        opt.stamp = StampAt::END;
      else
        usage_error("--stamp takes start or end, found " + shown_text(v));
    } else if (arg == "--utc-offset") {
      opt.clock.utc_offset = option_value<double>(arg, next());
      if (!(std::fabs(*opt.clock.utc_offset) <= 18))
        usage_error("--utc-offset takes hours from -18 to 18");
    } else if (arg == "--longitude") {
      opt.clock.longitude = option_value<double>(arg, next());
      // At 15 degrees an hour, the full range shifts the clock by at most 12 hours either way.
      if (!(std::fabs(*opt.clock.longitude) <= 180))
        usage_error("--longitude takes degrees from -180 to 180");
    } else if (arg == "--columns") {
      for (auto& m : column_mappings(next())) opt.columns.push_back(std::move(m));
    } else if (arg == "--ignore") {
      for (auto& name : list_items(arg, next())) opt.ignore.push_back(std::move(name));
    } else if (arg == "--missing") {
      for (auto& code : list_items(arg, next())) opt.missing.push_back(std::move(code));
    } else if (arg == "--time-format") {
      opt.time_format = next();
      check_time_format(opt.time_format);
    } else if (arg == "--timezone") {
      opt.timezone = next();
      if (opt.timezone.empty()) usage_error("--timezone takes a zone name such as Europe/Paris");
    } else if (arg == "--fill") {
      // next() is not called for this option, so without this check the text in "--fill=3" would
      // be dropped unnoticed.
      if (has_value) usage_error("--fill takes no value (the limits are --max-gap's)");
      opt.fill = true;
    } else if (arg == "--max-gap") {
      max_gaps(arg, next(), opt);
      max_gap_option = true;
    } else if (arg == "--fill-precipitation") {
      const std::string v = next();
      if (v == "zero")
        opt.fill_precipitation_zero = true;
      else if (v == "refuse")
        opt.fill_precipitation_zero = false;
      else
        usage_error("--fill-precipitation takes zero or refuse, found " + shown_text(v));
      precipitation_option = true;
    } else if (arg == "--wind-height" || arg == "--temperature-height" || arg == "--roughness") {
      const double v = option_value<double>(arg, next());
      // Only the sign is checked here, as the other two lengths may still follow; check_heights
      // compares them after the loop.
      if (!(v > 0)) usage_error(arg + " takes a height above 0 m");
      (arg == "--wind-height"          ? opt.wind_height
       : arg == "--temperature-height" ? opt.temperature_height
                                       : opt.roughness) = v;
    } else {
      usage_error("unknown option " + arg);
    }
  }
  if (opt.clock.utc_offset && opt.clock.longitude)
    usage_error("--utc-offset and --longitude both set the forcing's clock: give one of them");
  // Without --fill these limits would have no effect, so they are refused rather than ignored. If
  // both were given, the message names --fill-precipitation.
  if (!opt.fill && (max_gap_option || precipitation_option))
    usage_error(std::string(precipitation_option ? "--fill-precipitation" : "--max-gap") +
                " says how --fill fills gaps: give --fill as well");
  check_heights(opt);
  // Order matters for these two alone: the first name is read and the second written.
  if (files.size() != 2)
    usage_error("expected an input CSV and an output forcing file, found " +
                std::to_string(files.size()) + " file name" + (files.size() == 1 ? "" : "s"));
  opt.input = files[0];
  opt.output = files[1];
  return opt;
}
