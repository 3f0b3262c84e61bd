#include "options.hpp"

#include <charconv>
#include <cmath>
#include <string_view>
#include <type_traits>

#include "csv_reader.hpp"
#include "errors.hpp"
#include "real.hpp"

namespace {

const char* const COMMAND_LINE = "command line";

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
  if (e - b > 1 && *b == '+' && b[1] != '+' && b[1] != '-') ++b;
  const auto [end, ec] = std::from_chars(b, e, v);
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
    if (item.empty())
      usage_error(option + " takes a list of values separated by commas, found " +
                  shown_text(text));
    items.push_back(std::move(item));
    if (comma == std::string::npos) return items;
    at = comma + 1;
  }
}

}  // namespace

Options parse_options(int argc, char* argv[]) {
  Options opt;
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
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
      if (!(std::fabs(*opt.clock.longitude) <= 180))
        usage_error("--longitude takes degrees from -180 to 180");
    } else if (arg == "--columns") {
      for (auto& m : column_mappings(next())) opt.columns.push_back(std::move(m));
    } else if (arg == "--ignore") {
      for (auto& name : list_items(arg, next())) opt.ignore.push_back(std::move(name));
    } else if (arg == "--missing") {
      for (auto& code : list_items(arg, next())) opt.missing.push_back(std::move(code));
    } else {
      usage_error("unknown option " + arg);
    }
  }
  if (opt.clock.utc_offset && opt.clock.longitude)
    usage_error("--utc-offset and --longitude both set the forcing's clock: give one of them");
  if (files.size() != 2)
    usage_error("expected an input CSV and an output forcing file, found " +
                std::to_string(files.size()) + " file name" + (files.size() == 1 ? "" : "s"));
  opt.input = files[0];
  opt.output = files[1];
  return opt;
}
