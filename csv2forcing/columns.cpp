#include "columns.hpp"

#include <optional>
#include <span>
#include <string_view>

#include "csv_reader.hpp"
#include "errors.hpp"

namespace {

struct Spelling {
  const char* name;
  Quantity quantity;
};

// Header names, lower case, their words joined by "_"; a header may join them
// by blanks or underscores ("Air temperature", "air_temperature"). A name may
// be followed by a unit after "_", a blank, or in brackets; the longest name
// whose words lead the header is taken, so "wind_speed_m/s" and "Wind speed
// (m/s)" are wind_speed in m/s, not wind in "speed (m/s)".
constexpr Spelling SPELLINGS[] = {
    {"timestamp", Quantity::TIMESTAMP},
    {"time", Quantity::TIMESTAMP},
    {"datetime", Quantity::TIMESTAMP},
    {"date_time", Quantity::TIMESTAMP},
    {"ta", Quantity::TA},
    {"tair", Quantity::TA},
    {"t_air", Quantity::TA},
    {"air_temperature", Quantity::TA},
    {"temperature", Quantity::TA},
    {"p", Quantity::PREC},
    {"precip", Quantity::PREC},
    {"precipitation", Quantity::PREC},
    {"prcp", Quantity::PREC},
    {"ws", Quantity::WS},
    {"wind", Quantity::WS},
    {"wind_speed", Quantity::WS},
    {"windspeed", Quantity::WS},
    {"rh", Quantity::RH},
    {"humidity", Quantity::RH},
    {"relative_humidity", Quantity::RH},
    {"qsi", Quantity::QSI},
    {"sw_in", Quantity::QSI},
    {"swin", Quantity::QSI},
    {"shortwave", Quantity::QSI},
    {"qnet", Quantity::QNET},
    {"net_radiation", Quantity::QNET},
    {"netrad", Quantity::QNET},
    {"rn", Quantity::QNET},
    {"qg", Quantity::QG},
    {"ground_heat_flux", Quantity::QG},
    {"soil_heat_flux", Quantity::QG},
    {"qli", Quantity::QLI},
    {"lw_in", Quantity::QLI},
    {"lwin", Quantity::QLI},
    {"longwave", Quantity::QLI},
    // names as loggers and data portals write them out
    {"air_temp", Quantity::TA},
    {"air_temperature_2m", Quantity::TA},
    {"rain", Quantity::PREC},
    {"rainfall", Quantity::PREC},
    {"incoming_shortwave", Quantity::QSI},
    {"incoming_shortwave_radiation", Quantity::QSI},
    {"shortwave_radiation", Quantity::QSI},
    {"global_radiation", Quantity::QSI},
    {"solar_radiation", Quantity::QSI},
    {"incoming_longwave", Quantity::QLI},
    {"incoming_longwave_radiation", Quantity::QLI},
    {"longwave_radiation", Quantity::QLI},
    // the names of a Campbell Scientific logger's standard programs
    {"airtc", Quantity::TA},
    {"ws_ms", Quantity::WS},
    {"rain_mm", Quantity::PREC},
    {"slrw", Quantity::QSI},
};

// The length of the header text `t` (lower case) taken up by the name, when
// the name's words lead it: "_" in the name stands for a run of blanks or
// underscores. 0 when they do not.
size_t leading_name(std::string_view t, std::string_view name) {
  size_t i = 0;
  for (const char c : name) {
    if (c == '_') {
      const size_t start = i;
      while (i < t.size() && (t[i] == ' ' || t[i] == '_')) ++i;
      if (i == start) return 0;
    } else {
      if (i >= t.size() || t[i] != c) return 0;
      ++i;
    }
  }
  return i;
}

struct UnitSpelling {
  const char* unit;  // as help texts write it; matched in any case
  Unit conversion;
};

constexpr Unit SAME{};
constexpr Unit KELVIN{-273.15, 1, 1, false, false};
constexpr Unit MM_PER_STEP{0, 1, 1000, true, false};
constexpr Unit M_PER_STEP{0, 1, 1, true, false};
constexpr Unit MM_PER_HOUR{0, 1, 1000, false, false};
constexpr Unit KM_PER_HOUR{0, 1000, 3600, false, false};
constexpr Unit PERCENT{0, 1, 100, false, false};
constexpr Unit W_PER_M2{0, 3600, 1000, false, false};  // W/m2 = J/m2/s = 3.6 kJ/m2/hr
constexpr Unit KW_PER_M2{0, 3600, 1, false, false};
constexpr Unit MJ_PER_M2_PER_STEP{0, 1000, 1, true, false};  // a logger's total over the step

// The units of each quantity; an unlabelled column is read in the first
// (relative humidity aside: see RhScale).
constexpr UnitSpelling TA_UNITS[] = {{"C", SAME},
                                     {"degC", SAME},
                                     {"deg_C", SAME},
                                     {"\xC2\xB0"
                                      "C",
                                      SAME},
                                     {"celsius", SAME},
                                     {"Deg C", SAME},
                                     {"K", KELVIN},
                                     {"kelvin", KELVIN}};
constexpr UnitSpelling PREC_UNITS[] = {
    {"mm", MM_PER_STEP}, {"m", M_PER_STEP}, {"mm/h", MM_PER_HOUR}, {"mm/hr", MM_PER_HOUR}};
constexpr UnitSpelling WS_UNITS[] = {
    {"m/s", SAME},           {"ms-1", SAME},   {"m s-1", SAME}, {"meters/second", SAME},
    {"km/h", KM_PER_HOUR}};
constexpr UnitSpelling RH_UNITS[] = {
    {"%", PERCENT}, {"percent", PERCENT}, {"fraction", SAME}, {"frac", SAME}};
constexpr UnitSpelling FLUX_UNITS[] = {
    {"W/m2", W_PER_M2},  {"W/m^2", W_PER_M2}, {"W/m\xC2\xB2", W_PER_M2}, {"Wm-2", W_PER_M2},
    {"W m-2", W_PER_M2}, {"W m^-2", W_PER_M2}, {"kJ/m2/hr", SAME},         {"kJ/m2/h", SAME},
    {"kW/m2", KW_PER_M2}, {"kW/m^2", KW_PER_M2}, {"MJ/m2", MJ_PER_M2_PER_STEP},
    {"MJ/m^2", MJ_PER_M2_PER_STEP}};

std::span<const UnitSpelling> units_of(Quantity q) {
  switch (q) {
    case Quantity::TA:
      return TA_UNITS;
    case Quantity::PREC:
      return PREC_UNITS;
    case Quantity::WS:
      return WS_UNITS;
    case Quantity::RH:
      return RH_UNITS;
    case Quantity::QSI:
    case Quantity::QNET:
    case Quantity::QG:
    case Quantity::QLI:
      return FLUX_UNITS;
    case Quantity::TIMESTAMP:
    case Quantity::SKIP:
      break;
  }
  return {};
}

std::string lower(std::string_view s) {
  std::string t(s);
  for (char& c : t)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return t;
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

std::string quoted(const std::string& s) { return shown_text(s); }

// The units a quantity's column may name, for messages: "mm, m, mm/h, mm/hr".
std::string known_units(Quantity q) {
  std::string list;
  for (const UnitSpelling& u : units_of(q))
    list += (list.empty() ? "" : ", ") + std::string(u.unit);
  return list;
}

std::optional<Unit> unit_named(Quantity q, const std::string& unit) {
  for (const UnitSpelling& u : units_of(q))
    if (lower(unit) == lower(u.unit)) return u.conversion;
  return std::nullopt;
}

Unit default_unit(Quantity q, RhScale rh) {
  if (q == Quantity::RH) {
    Unit u = rh == RhScale::PERCENT ? PERCENT : SAME;
    u.undecided = rh == RhScale::AUTO;
    return u;
  }
  const auto units = units_of(q);
  return units.empty() ? SAME : units.front().conversion;
}

// A header text split into the longest known name it starts with and the unit
// after it ("" when there is none); nothing when it starts with no known name.
struct NameAndUnit {
  Quantity quantity;
  std::string unit;
};

std::optional<NameAndUnit> split_name_unit(const std::string& text) {
  const std::string_view original = trim(text);
  const std::string t = lower(original);  // same length: only ASCII letters change
  const Spelling* best = nullptr;
  size_t best_len = 0;
  for (const Spelling& s : SPELLINGS) {
    const size_t len = leading_name(t, s.name);
    if (len == 0 || len <= best_len) continue;
    const char next = t.size() > len ? t[len] : '\0';
    if (next == '\0' || next == '_' || next == ' ' || next == '(' || next == '[') {
      best = &s;
      best_len = len;
    }
  }
  if (!best) return std::nullopt;
  std::string_view rest = original.substr(best_len);
  if (!rest.empty() && (rest.front() == '_' || rest.front() == ' ')) rest.remove_prefix(1);
  rest = trim(rest);
  if (rest.size() >= 2 &&
      ((rest.front() == '(' && rest.back() == ')') || (rest.front() == '[' && rest.back() == ']')))
    rest = trim(rest.substr(1, rest.size() - 2));
  return NameAndUnit{best->quantity, std::string(rest)};
}

// The quantity and unit a header text (or the right side of a mapping) names;
// the error text when it names none.
struct Recognised {
  Quantity quantity = Quantity::SKIP;
  Unit unit;
  bool known_name = true;
  bool unit_given = false;  // the text named a unit
  std::string error;        // what is wrong besides an unknown name; empty when all is well
};

std::string unknown_unit(Quantity q, const std::string& unit, const char* where = "") {
  return "unknown unit " + quoted(unit) + " of " + quantity_name(q) + where +
         " (known: " + known_units(q) + ")";
}

// A relative humidity unit that says otherwise than --rh.
std::string rh_disagreement(const Unit& unit, RhScale rh, const char* source) {
  if (rh == RhScale::AUTO || (rh == RhScale::PERCENT) == (unit.div == PERCENT.div)) return "";
  return std::string("the ") + source + " says " +
         (unit.div == PERCENT.div ? "percent" : "fraction") + ", --rh says " +
         (rh == RhScale::PERCENT ? "percent" : "fraction");
}

Recognised recognise(const std::string& text, RhScale rh) {
  Recognised r;
  if (lower(trim(text)) == "skip") return r;
  const auto split = split_name_unit(text);
  if (!split) {
    r.known_name = false;
    return r;
  }
  r.quantity = split->quantity;
  if (split->unit.empty()) {
    r.unit = default_unit(r.quantity, rh);
    return r;
  }
  r.unit_given = true;
  if (r.quantity == Quantity::TIMESTAMP) {
    r.error = "a timestamp column takes no unit, found " + quoted(split->unit);
    return r;
  }
  const auto unit = unit_named(r.quantity, split->unit);
  if (!unit) {
    r.error = unknown_unit(r.quantity, split->unit);
    return r;
  }
  r.unit = *unit;
  r.error = rh_disagreement(*unit, rh, "header");
  return r;
}

bool same_unit(const Unit& a, const Unit& b) {
  return a.offset == b.offset && a.mul == b.mul && a.div == b.div && a.per_step == b.per_step;
}

// A TOA5 column's unit from its units line; a name that gives a unit of its
// own must agree with it.
void take_units_line(Recognised& r, const std::string& units_line, RhScale rh) {
  const std::string unit(trim(units_line));
  if (!r.error.empty() || unit.empty() || r.quantity == Quantity::TIMESTAMP ||
      r.quantity == Quantity::SKIP)
    return;
  const auto u = unit_named(r.quantity, unit);
  if (!u) {
    r.error = unknown_unit(r.quantity, unit, " in the units line");
    return;
  }
  if (r.unit_given && !same_unit(*u, r.unit)) {
    r.error = "the name's unit and the units line's " + quoted(unit) + " differ";
    return;
  }
  r.unit = *u;
  r.unit_given = true;
  r.error = rh_disagreement(*u, rh, "units line");
}

Recognised recognise_toa5(const ColumnHeader& col, RhScale rh) {
  Recognised r;
  const std::string processing = lower(trim(col.processing));
  // The logger's record number, and statistics that are not the step's value.
  if (lower(trim(col.name)) == "record" || lower(trim(col.unit)) == "rn") return r;
  if (!(processing.empty() || processing == "smp" || processing == "avg" || processing == "tot"))
    return r;
  std::string name(trim(col.name));
  if (!processing.empty() && lower(name).ends_with("_" + processing))
    name.resize(name.size() - processing.size() - 1);
  r = recognise(name, rh);
  take_units_line(r, col.unit, rh);
  return r;
}

// The fields of a SMET file, in SI units.
struct SmetField {
  const char* name;
  Quantity quantity;
  Unit si;
};
constexpr SmetField SMET_FIELDS[] = {
    {"timestamp", Quantity::TIMESTAMP, SAME}, {"TA", Quantity::TA, KELVIN},
    {"RH", Quantity::RH, SAME},               {"VW", Quantity::WS, SAME},
    {"PSUM", Quantity::PREC, MM_PER_STEP},    {"HNW", Quantity::PREC, MM_PER_STEP},
    {"ISWR", Quantity::QSI, W_PER_M2},        {"ILWR", Quantity::QLI, W_PER_M2},
};
// Standard SMET fields the forcing does not take: air pressure, wind
// direction and gusts, reflected and outgoing radiation, surface and ground
// temperatures, snow depth, the precipitation phase, the cloudiness.
constexpr const char* SMET_UNUSED[] = {"P",   "DW",  "VW_MAX", "RSWR",    "OSWR",   "OLWR",
                                       "TSS", "TSG", "HS",     "PSUM_PH", "TAU_CLD"};

// The SI unit in which a SMET file holds a quantity.
Unit smet_unit(Quantity q) {
  for (const SmetField& f : SMET_FIELDS)
    if (f.quantity == q) return f.si;
  return q == Quantity::QNET || q == Quantity::QG ? W_PER_M2 : SAME;
}

Recognised recognise_smet(const std::string& name) {
  Recognised r;
  const std::string n = lower(trim(name));
  for (const SmetField& f : SMET_FIELDS)
    if (n == lower(f.name)) {
      r.quantity = f.quantity;
      r.unit = f.si;
      return r;
    }
  for (const char* unused : SMET_UNUSED)
    if (n == lower(unused)) return r;
  if (n == "julian") {
    r.quantity = Quantity::TIMESTAMP;
    r.error = "julian dates are not read: give the SMET file a timestamp field";
    return r;
  }
  r.known_name = false;
  return r;
}

// A column's quantity and unit: by the name the header gives it, or by the
// right side of --columns (`text`, when `mapped`), which takes the file's
// unit when it names none.
Recognised recognise_column(const ColumnHeader& col, const std::string& text, bool mapped,
                            StationFormat format, RhScale rh) {
  if (!mapped) {
    if (format == StationFormat::TOA5) return recognise_toa5(col, rh);
    if (format == StationFormat::SMET) return recognise_smet(col.name);
    return recognise(text, rh);
  }
  Recognised r = recognise(text, rh);
  if (!r.known_name || r.unit_given || !r.error.empty()) return r;
  if (format == StationFormat::TOA5) take_units_line(r, col.unit, rh);
  if (format == StationFormat::SMET) r.unit = smet_unit(r.quantity);
  return r;
}

std::string column_text(int32_t field, const std::string& header) {
  return "column " + std::to_string(field + 1) + " " + quoted(header);
}

// The spellings of a quantity, for messages: "ws, wind, wind_speed, windspeed".
std::string spellings_of(Quantity q) {
  std::string list;
  for (const Spelling& s : SPELLINGS)
    if (s.quantity == q) list += (list.empty() ? "" : ", ") + std::string(s.name);
  return list;
}

// The SMET names of a quantity, for messages: "PSUM, HNW".
std::string smet_names_of(Quantity q) {
  std::string list;
  for (const SmetField& f : SMET_FIELDS)
    if (f.quantity == q) list += (list.empty() ? "" : ", ") + std::string(f.name);
  return list;
}

}  // namespace

const char* short_name(Quantity q) {
  for (const Spelling& s : SPELLINGS)
    if (s.quantity == q) return s.name;
  return "skip";
}

std::optional<Quantity> quantity_named(const std::string& name) {
  const auto split = split_name_unit(name);
  if (!split || !split->unit.empty()) return std::nullopt;
  return split->quantity;
}

std::string column_label(const Column& c) { return column_text(c.field, c.header); }

const char* quantity_name(Quantity q) {
  switch (q) {
    case Quantity::TIMESTAMP:
      return "timestamp";
    case Quantity::TA:
      return "air temperature";
    case Quantity::PREC:
      return "precipitation";
    case Quantity::WS:
      return "wind speed";
    case Quantity::RH:
      return "relative humidity";
    case Quantity::QSI:
      return "incoming shortwave radiation";
    case Quantity::QNET:
      return "net radiation";
    case Quantity::QG:
      return "ground heat flux";
    case Quantity::QLI:
      return "incoming longwave radiation";
    case Quantity::SKIP:
      break;
  }
  return "a skipped column";
}

ColumnLayout recognise_columns(const StationHeader& header,
                               const std::vector<ColumnMapping>& mappings,
                               const std::vector<std::string>& ignore, RhScale rh,
                               const std::string& file) {
  static const std::string SKIP = "skip";
  const int32_t line = header.line;
  const std::vector<ColumnHeader>& cols = header.columns;
  const int32_t n = static_cast<int32_t>(cols.size());
  // The right side of a mapping stands in for the header text of its column,
  // "skip" for an ignored one.
  std::vector<const std::string*> texts(n);
  for (int32_t i = 0; i < n; ++i) texts[i] = &cols[i].name;
  const auto map = [&](const std::string& name, const std::string* text, const char* option) {
    bool found = false;
    for (int32_t i = 0; i < n; ++i)
      if (lower(trim(cols[i].name)) == lower(trim(name))) {
        texts[i] = text;
        found = true;
      }
    if (!found)
      throw InputError(
          file, line, "unknown column " + quoted(name) + " in " + option + ": the header has none");
  };
  for (const auto& [name, quantity] : mappings) map(name, &quantity, "--columns");
  for (const std::string& name : ignore) map(name, &SKIP, "--ignore");

  ColumnLayout layout;
  layout.nfields = n;
  std::vector<Column> columns;
  for (int32_t i = 0; i < n; ++i) {
    const std::string& name = cols[i].name;
    if (trim(*texts[i]).empty())
      throw InputError(file, line,
                       "column " + std::to_string(i + 1) + " has no name (a comma too many?)");
    const bool mapped = texts[i] != &name;
    const Recognised r = recognise_column(cols[i], *texts[i], mapped, header.format, rh);
    if (!r.known_name || !r.error.empty()) {
      std::string what = column_text(i, name);
      if (mapped) what += " (" + quoted(*texts[i]) + " in --columns)";
      if (r.known_name)
        what += ": " + r.error;
      else if (mapped)
        what += ": unknown quantity";
      else
        what += ": unknown column (name it with --columns \"" + shown_text(name, false) +
                "=QUANTITY\" or leave it out with --ignore \"" + shown_text(name, false) + "\")";
      throw InputError(file, line, what);
    }
    if (r.quantity == Quantity::SKIP) continue;
    for (const Column& c : columns)
      if (c.quantity == r.quantity)
        throw InputError(file, line,
                         column_text(i, name) + ": a second " + quantity_name(r.quantity) +
                             " column (the first is " + column_text(c.field, c.header) + ")");
    columns.push_back(Column{r.quantity, r.unit, i, name, cols[i].raw_mul, cols[i].raw_offset});
  }

  for (Quantity q :
       {Quantity::TIMESTAMP, Quantity::TA, Quantity::PREC, Quantity::WS, Quantity::RH}) {
    bool present = false;
    for (const Column& c : columns) present = present || c.quantity == q;
    if (!present)
      throw InputError(file, line,
                       std::string("no ") + quantity_name(q) + " column (" +
                           (header.format == StationFormat::SMET ? smet_names_of(q)
                                                                 : spellings_of(q)) +
                           ")");
  }
  for (const Column& c : columns) {
    if (c.quantity == Quantity::TIMESTAMP)
      layout.timestamp = c;
    else
      layout.values.push_back(c);
  }
  return layout;
}

std::string column_help() {
  std::string text;
  auto line = [&](const std::string& left, const std::string& right) {
    text += "  " + left + std::string(left.size() < 20 ? 20 - left.size() : 1, ' ') + right + "\n";
  };
  struct Entry {
    Quantity quantity;
    const char* label;
  };
  for (const auto& [q, label] :
       {Entry{Quantity::TIMESTAMP, "timestamp"}, Entry{Quantity::TA, "air temperature"},
        Entry{Quantity::PREC, "precipitation"}, Entry{Quantity::WS, "wind speed"},
        Entry{Quantity::RH, "humidity"}, Entry{Quantity::QSI, "shortwave in *"},
        Entry{Quantity::QNET, "net radiation *"}, Entry{Quantity::QG, "ground flux *"},
        Entry{Quantity::QLI, "longwave in *"}}) {
    line(label, spellings_of(q));
    if (q == Quantity::TIMESTAMP)
      line("", "YYYY-MM-DD HH:MM or YYYY-MM-DDTHH:MM[:SS]");
    else if (q == Quantity::RH)
      line("", "unit " + known_units(q) + "; unlabelled: see --rh");
    else
      line("", "unit " + known_units(q) + (q == Quantity::PREC ? " (mm and m per step)" : ""));
  }
  text += "  * optional: 0 when absent\n";
  return text;
}
