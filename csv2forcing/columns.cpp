#include "columns.hpp"

#include <array>
#include <optional>
#include <string_view>

#include "errors.hpp"

namespace {

struct Spelling {
  const char* name;
  Quantity quantity;
};

// Header names, lower case. A name may be followed by a unit after "_", a
// blank, or in brackets; the longest name that fits is taken, so
// "wind_speed_m/s" is wind_speed in m/s, not wind in "speed_m/s".
constexpr Spelling SPELLINGS[] = {
    {"timestamp", Quantity::TIMESTAMP}, {"time", Quantity::TIMESTAMP},
    {"datetime", Quantity::TIMESTAMP},  {"date_time", Quantity::TIMESTAMP},
    {"ta", Quantity::TA},               {"tair", Quantity::TA},
    {"t_air", Quantity::TA},            {"air_temperature", Quantity::TA},
    {"temperature", Quantity::TA},      {"p", Quantity::PREC},
    {"precip", Quantity::PREC},         {"precipitation", Quantity::PREC},
    {"prcp", Quantity::PREC},           {"ws", Quantity::WS},
    {"wind", Quantity::WS},             {"wind_speed", Quantity::WS},
    {"windspeed", Quantity::WS},        {"rh", Quantity::RH},
    {"humidity", Quantity::RH},         {"relative_humidity", Quantity::RH},
    {"qsi", Quantity::QSI},             {"sw_in", Quantity::QSI},
    {"swin", Quantity::QSI},            {"shortwave", Quantity::QSI},
    {"qnet", Quantity::QNET},           {"net_radiation", Quantity::QNET},
    {"netrad", Quantity::QNET},         {"rn", Quantity::QNET},
    {"qg", Quantity::QG},               {"ground_heat_flux", Quantity::QG},
    {"soil_heat_flux", Quantity::QG},   {"qli", Quantity::QLI},
    {"lw_in", Quantity::QLI},           {"lwin", Quantity::QLI},
    {"longwave", Quantity::QLI},
};

struct UnitSpelling {
  Quantity quantity;
  const char* unit;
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

// Units, lower case, the first of each quantity being the one an unlabelled
// column is read in (relative humidity aside: see RhScale).
constexpr UnitSpelling UNITS[] = {
    {Quantity::TA, "c", SAME},          {Quantity::TA, "degc", SAME},
    {Quantity::TA, "deg_c", SAME},      {Quantity::TA, "\xC2\xB0" "c", SAME},
    {Quantity::TA, "celsius", SAME},    {Quantity::TA, "k", KELVIN},
    {Quantity::TA, "kelvin", KELVIN},   {Quantity::PREC, "mm", MM_PER_STEP},
    {Quantity::PREC, "m", M_PER_STEP},  {Quantity::PREC, "mm/h", MM_PER_HOUR},
    {Quantity::PREC, "mm/hr", MM_PER_HOUR}, {Quantity::WS, "m/s", SAME},
    {Quantity::WS, "ms-1", SAME},       {Quantity::WS, "m s-1", SAME},
    {Quantity::WS, "km/h", KM_PER_HOUR}, {Quantity::RH, "%", PERCENT},
    {Quantity::RH, "percent", PERCENT}, {Quantity::RH, "fraction", SAME},
    {Quantity::RH, "frac", SAME},
};

constexpr std::array RADIATION = {Quantity::QSI, Quantity::QNET, Quantity::QG, Quantity::QLI};
constexpr const char* RADIATION_UNITS[] = {"w/m2", "w/m^2", "w/m\xC2\xB2", "wm-2", "w m-2", "kj/m2/hr", "kj/m2/h"};

bool is_radiation(Quantity q) {
  for (Quantity r : RADIATION)
    if (q == r) return true;
  return false;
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

std::string quoted(const std::string& s) { return "\"" + s + "\""; }

// The units a quantity's column may name, for messages: "mm, m, mm/h, mm/hr".
std::string known_units(Quantity q) {
  std::string list;
  auto add = [&](const char* u) { list += (list.empty() ? "" : ", ") + std::string(u); };
  if (is_radiation(q)) {
    for (const char* u : RADIATION_UNITS) add(u);
  } else {
    for (const UnitSpelling& u : UNITS)
      if (u.quantity == q) add(u.unit);
  }
  return list;
}

std::optional<Unit> unit_named(Quantity q, const std::string& unit) {
  if (is_radiation(q)) {
    for (size_t i = 0; i < std::size(RADIATION_UNITS); ++i)
      if (unit == RADIATION_UNITS[i]) return unit.starts_with("kj") ? SAME : W_PER_M2;
    return std::nullopt;
  }
  for (const UnitSpelling& u : UNITS)
    if (u.quantity == q && unit == u.unit) return u.conversion;
  return std::nullopt;
}

Unit default_unit(Quantity q, RhScale rh) {
  if (q == Quantity::RH) {
    Unit u = rh == RhScale::PERCENT ? PERCENT : SAME;
    u.undecided = rh == RhScale::AUTO;
    return u;
  }
  if (is_radiation(q)) return W_PER_M2;
  for (const UnitSpelling& u : UNITS)
    if (u.quantity == q) return u.conversion;
  return SAME;
}

// A header text split into the longest known name it starts with and the unit
// after it ("" when there is none); nothing when it starts with no known name.
struct NameAndUnit {
  Quantity quantity;
  std::string unit;
};

std::optional<NameAndUnit> split_name_unit(const std::string& text) {
  const std::string t = lower(trim(text));
  const Spelling* best = nullptr;
  size_t best_len = 0;
  for (const Spelling& s : SPELLINGS) {
    const std::string_view name = s.name;
    if (!t.starts_with(name) || name.size() <= best_len) continue;
    const char next = t.size() > name.size() ? t[name.size()] : '\0';
    if (next == '\0' || next == '_' || next == ' ' || next == '(' || next == '[') {
      best = &s;
      best_len = name.size();
    }
  }
  if (!best) return std::nullopt;
  std::string_view rest(t);
  rest.remove_prefix(best_len);
  if (!rest.empty() && (rest.front() == '_' || rest.front() == ' ')) rest.remove_prefix(1);
  rest = trim(rest);
  if (rest.size() >= 2 && ((rest.front() == '(' && rest.back() == ')') || (rest.front() == '[' && rest.back() == ']')))
    rest = trim(rest.substr(1, rest.size() - 2));
  return NameAndUnit{best->quantity, std::string(rest)};
}

// The quantity and unit a header text (or the right side of a mapping) names;
// the error text when it names none.
struct Recognised {
  Quantity quantity = Quantity::SKIP;
  Unit unit;
  bool known_name = true;
  std::string error;  // what is wrong besides an unknown name; empty when all is well
};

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
  if (r.quantity == Quantity::TIMESTAMP) {
    r.error = "a timestamp column takes no unit, found " + quoted(split->unit);
    return r;
  }
  const auto unit = unit_named(r.quantity, split->unit);
  if (!unit) {
    r.error = "unknown unit " + quoted(split->unit) + " of " + quantity_name(r.quantity) + " (known: " +
              known_units(r.quantity) + ")";
    return r;
  }
  r.unit = *unit;
  if (r.quantity == Quantity::RH && rh != RhScale::AUTO && (rh == RhScale::PERCENT) != (unit->div == PERCENT.div))
    r.error = std::string("the header says ") + (unit->div == PERCENT.div ? "percent" : "fraction") + ", --rh says " +
              (rh == RhScale::PERCENT ? "percent" : "fraction");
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

}  // namespace

std::string column_label(const Column& c) { return column_text(c.field, c.header); }

const char* quantity_name(Quantity q) {
  switch (q) {
    case Quantity::TIMESTAMP: return "timestamp";
    case Quantity::TA: return "air temperature";
    case Quantity::PREC: return "precipitation";
    case Quantity::WS: return "wind speed";
    case Quantity::RH: return "relative humidity";
    case Quantity::QSI: return "incoming shortwave radiation";
    case Quantity::QNET: return "net radiation";
    case Quantity::QG: return "ground heat flux";
    case Quantity::QLI: return "incoming longwave radiation";
    case Quantity::SKIP: break;
  }
  return "a skipped column";
}

ColumnLayout recognise_columns(const std::vector<std::string>& header, const std::vector<ColumnMapping>& mappings,
                               RhScale rh, const std::string& file, int32_t line) {
  const int32_t n = static_cast<int32_t>(header.size());
  // The right side of a mapping stands in for the header text of its column.
  std::vector<const std::string*> texts(n);
  for (int32_t i = 0; i < n; ++i) texts[i] = &header[i];
  for (const auto& [name, quantity] : mappings) {
    bool found = false;
    for (int32_t i = 0; i < n; ++i)
      if (lower(trim(header[i])) == lower(trim(name))) {
        texts[i] = &quantity;
        found = true;
      }
    if (!found) throw InputError(file, line, "unknown column " + quoted(name) + " in --columns: the header has none");
  }

  ColumnLayout layout;
  layout.nfields = n;
  std::vector<Column> columns;
  for (int32_t i = 0; i < n; ++i) {
    const Recognised r = recognise(*texts[i], rh);
    if (!r.known_name || !r.error.empty()) {
      const bool mapped = texts[i] != &header[i];
      std::string what = column_text(i, header[i]);
      if (mapped) what += " (" + quoted(*texts[i]) + " in --columns)";
      if (r.known_name)
        what += ": " + r.error;
      else if (mapped)
        what += ": unknown quantity";
      else
        what += ": unknown column (name it with --columns \"" + header[i] + "=QUANTITY\" or leave it out with " +
                "--columns \"" + header[i] + "=skip\")";
      throw InputError(file, line, what);
    }
    if (r.quantity == Quantity::SKIP) continue;
    for (const Column& c : columns)
      if (c.quantity == r.quantity)
        throw InputError(file, line, column_text(i, header[i]) + ": a second " + quantity_name(r.quantity) +
                                         " column (the first is " + column_text(c.field, c.header) + ")");
    columns.push_back(Column{r.quantity, r.unit, i, header[i]});
  }

  for (Quantity q : {Quantity::TIMESTAMP, Quantity::TA, Quantity::PREC, Quantity::WS, Quantity::RH}) {
    bool present = false;
    for (const Column& c : columns) present = present || c.quantity == q;
    if (!present)
      throw InputError(file, line, std::string("no ") + quantity_name(q) + " column (" + spellings_of(q) + ")");
  }
  for (const Column& c : columns) {
    if (c.quantity == Quantity::TIMESTAMP)
      layout.timestamp = c;
    else
      layout.values.push_back(c);
  }
  return layout;
}
