// The settings by name: every parameter, site value, option and forcing
// header item of the two models, as the run files and the bindings name them.

#include <cmath>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "snowsuite/model.hpp"

namespace snowsuite {

namespace {

// Reads and writes the settings of both models as doubles, by name. Each model has one table,
// built at first use, that pairs a name with a function returning the address of its field in a
// given settings object. get and set look the name up and go through the function found at that
// position, whose list tells whether the field is a real, an integer or a switch. The tables hold
// no values themselves, so one table serves every settings object of its model.
constexpr const char* PARAM_NAMES[22] = {
    "train", "tsnow", "es",    "cg",      "z",    "zo",    "rho",   "rhog",
    "lc",    "ksat",  "de",    "abg",     "avo",  "anir0", "ksnow", "kground",
    "wlow",  "ddfac", "fstab", "tg",      "dnewsnow", "fsmelt"};
// The names count from 1 and the array from 0: dtbar12 is dtbar[11].
constexpr const char* DTBAR_NAMES[12] = {"dtbar1", "dtbar2",  "dtbar3",  "dtbar4",
                                         "dtbar5", "dtbar6",  "dtbar7",  "dtbar8",
                                         "dtbar9", "dtbar10", "dtbar11", "dtbar12"};

// The table of one model's names, built once: each entry reaches a real, an
// integer or a switch of the settings.
template <class S>
struct Names {
  // The four vectors run in parallel: position k belongs to one setting in all of them, and
  // exactly one of the three functions there is not null. get_named and set_named rely on this, so
  // entries must go in through the add functions, which push to all four.
  std::vector<SettingName> names;
  std::vector<real* (*)(S&)> reals;  // one per name; null for an integer or a switch
  std::vector<int32_t* (*)(S&)> ints;
  std::vector<bool* (*)(S&)> bools;
  void add_real(std::string_view name, std::string_view group, real* (*f)(S&)) {
    names.push_back({name, group, false});
    reals.push_back(f);
    ints.push_back(nullptr);
    bools.push_back(nullptr);
  }
  void add_int(std::string_view name, std::string_view group, int32_t* (*f)(S&)) {
    names.push_back({name, group, true});
    reals.push_back(nullptr);
    ints.push_back(f);
    bools.push_back(nullptr);
  }
  void add_bool(std::string_view name, std::string_view group, bool* (*f)(S&)) {
    // The flag is true for a switch as for an integer, so it tells whole numbers from reals but
    // not switches from integers.
    names.push_back({name, group, true});
    reals.push_back(nullptr);
    ints.push_back(nullptr);
    bools.push_back(f);
  }
  // An exact search, case included, where the first match wins, so a name must be unique within
  // its table. It throws when nothing matches, which lets callers index with the result unchecked.
  size_t find(std::string_view name) const {
    for (size_t k = 0; k < names.size(); ++k)
      if (names[k].name == name) return k;
    throw std::out_of_range("no setting \"" + std::string(name) + "\"");
  }
};

// Each element of an array is reached by its own small function: a template
// argument carries the index.
template <class S, size_t K>
real* param_of(S& s) { return &s.param[K]; }
template <class S, size_t K>
real* dtbar_of(S& s) { return &s.dtbar[K]; }
template <class S, size_t K>
real* site_of(S& s) { return &s.site[K]; }
// Only for the basin, which keeps its starting state in an array; the point settings have a field
// for each state value.
template <size_t K>
real* state_of(BasinSettings& s) { return &s.state[K]; }

// The fold calls add_real once for each K, from left to right, so the names enter in array order:
// train with param[0] first, fsmelt with param[21] last.
template <class S, size_t... K>
void add_params(Names<S>& n, std::index_sequence<K...>) {
  (n.add_real(PARAM_NAMES[K], "param", &param_of<S, K>), ...);
}
template <class S, size_t... K>
void add_dtbar(Names<S>& n, std::index_sequence<K...>) {
  (n.add_real(DTBAR_NAMES[K], "coef", &dtbar_of<S, K>), ...);
}
// `names` is a bare pointer without a length: the index sequence must not be longer than the
// caller's array.
template <class S, size_t... K>
void add_sites(Names<S>& n, const char* const* names, std::index_sequence<K...>) {
  (n.add_real(names[K], "site", &site_of<S, K>), ...);
}

// Works for both models because their start fields have the same names. The hour is a real and the
// day an integer, so an hour of 0.5 is taken while a day of 1.5 is refused.
template <class S>
void add_start(Names<S>& n) {
  n.add_int("year", "start", [](S& s) { return &s.start.year; });
  n.add_int("month", "start", [](S& s) { return &s.start.month; });
  n.add_int("day", "start", [](S& s) { return &s.start.day; });
  n.add_real("hour", "start", [](S& s) { return &s.start.hour; });
  n.add_real("dt", "start", [](S& s) { return &s.dt; });
}

const Names<PointSettings>& point_names() {
  // Initialised once, at the first call, even when several threads arrive together. The n inside
  // the lambda is a separate object that becomes this one.
  static const Names<PointSettings> n = [] {
    Names<PointSettings> n;
    using S = PointSettings;
    // The parameters go first, so position k in the list of names is also param[k]; the basin
    // table does the same.
    add_params(n, std::make_index_sequence<22>());
    static const char* const site[5] = {"fc", "df", "apr", "qg", "aep"};
    add_sites(n, site, std::make_index_sequence<5>());
    // Fields of their own here, while the basin keeps them in its site array, at 7, 8 and 2.
    n.add_real("slope", "site", [](S& s) { return &s.slope; });
    n.add_real("azi", "site", [](S& s) { return &s.azi; });
    n.add_real("lat", "site", [](S& s) { return &s.lat; });
    n.add_real("bca", "coef", [](S& s) { return &s.bca; });
    n.add_real("bcc", "coef", [](S& s) { return &s.bcc; });
    add_dtbar(n, std::make_index_sequence<12>());
    n.add_int("irad", "option", [](S& s) { return &s.irad; });
    n.add_int("nskip", "header", [](S& s) { return &s.nskip; });
    n.add_int("condmethod", "header", [](S& s) { return &s.condmethod; });
    n.add_int("iqgopt", "header", [](S& s) { return &s.iqgopt; });
    n.add_bool("warn_only", "option", [](S& s) { return &s.warn_only; });
    add_start(n);
    n.add_real("U", "state", [](S& s) { return &s.U; });
    n.add_real("W", "state", [](S& s) { return &s.W; });
    n.add_real("tausn", "state", [](S& s) { return &s.tausn; });
    n.add_real("ts0", "state", [](S& s) { return &s.ts0; });
    return n;
  }();
  return n;
}

const Names<BasinSettings>& basin_names() {
  static const Names<BasinSettings> n = [] {
    Names<BasinSettings> n;
    using S = BasinSettings;
    add_params(n, std::make_index_sequence<22>());
    // These follow the 22 shared parameters. The same name can lie elsewhere in the point model:
    // qg is param[23] here but site[3] there.
    n.add_real("df", "param", [](S& s) { return &s.param[22]; });
    n.add_real("qg", "param", [](S& s) { return &s.param[23]; });
    n.add_real("aep", "param", [](S& s) { return &s.param[24]; });
    static const char* const site[9] = {"fc",           "elev",  "lat",   "lon", "lon_ref",
                                        "station_elev", "lapse", "slope", "azi"};
    add_sites(n, site, std::make_index_sequence<9>());
    add_dtbar(n, std::make_index_sequence<12>());
    n.add_int("irad", "option", [](S& s) { return &s.irad; });
    n.add_int("output", "option", [](S& s) { return &s.output; });
    n.add_int("nsub", "option", [](S& s) { return &s.nsub; });
    n.add_int("condmethod", "option", [](S& s) { return &s.condmethod; });
    n.add_int("layout", "option", [](S& s) { return &s.layout; });
    n.add_int("nskip", "header", [](S& s) { return &s.nskip; });
    n.add_bool("warn_only", "option", [](S& s) { return &s.warn_only; });
    add_start(n);
    // The template argument is the place in the state array, which must match the order of the
    // state values: Afrac, the seventh, is state[6].
    n.add_real("U", "state", &state_of<0>);
    n.add_real("W", "state", &state_of<1>);
    n.add_real("tausn", "state", &state_of<2>);
    n.add_real("refDep", "state", &state_of<3>);
    n.add_real("totRefDep", "state", &state_of<4>);
    n.add_real("Wmax", "state", &state_of<5>);
    n.add_real("Afrac", "state", &state_of<6>);
    n.add_real("meltflag", "state", &state_of<7>);
    n.add_real("Wtgt", "state", &state_of<8>);
    n.add_real("Wtgtmax", "state", &state_of<9>);
    n.add_real("Aftgt", "state", &state_of<10>);
    return n;
  }();
  return n;
}

template <class S>
double get_named(const Names<S>& n, const S& s, std::string_view name) {
  const size_t k = n.find(name);
  S& m = const_cast<S&>(s);  // the reaching functions only take an address
  // Integers widen to double without loss, and a switch reads as 1 or 0. The last line needs no
  // test, since a setting that is neither real nor integer must be a switch.
  if (n.reals[k]) return *n.reals[k](m);
  if (n.ints[k]) return *n.ints[k](m);
  return *n.bools[k](m) ? 1 : 0;
}

template <class S>
void set_named(const Names<S>& n, S& s, std::string_view name, double value) {
  const size_t k = n.find(name);
  // A real is stored with no check at all, not even for NaN or infinity, and is rounded to the
  // precision of `real`.
  if (n.reals[k]) {
    *n.reals[k](s) = static_cast<real>(value);
    return;
  }
  // Infinity equals its own truncation, so it needs the separate test. The limit keeps the cast to
  // int32_t in range: 2147483648 is refused, and so is -2147483648.
  const bool whole = std::isfinite(value) && value == std::trunc(value) &&
                     std::abs(value) <= 2147483647.0;
  // Tested before the whole-number rule because it is stricter: 2 is whole but no switch value.
  // NaN fails both comparisons and is refused too.
  if (n.bools[k]) {
    if (!(value == 0 || value == 1))
      throw std::invalid_argument(std::string(name) + " is a switch, 0 or 1, not " +
                                  std::to_string(value));
    *n.bools[k](s) = value == 1;
    return;
  }
  // Throws before anything is written, so a refused value such as 1.5 leaves the setting as it
  // was.
  if (!whole)
    throw std::invalid_argument(std::string(name) + " is a whole number, not " +
                                std::to_string(value));
  *n.ints[k](s) = static_cast<int32_t>(value);
}

}  // namespace

// The names come in the order in which they were added, parameters first, and the span views the
// static table.
std::span<const SettingName> point_setting_names() { return point_names().names; }
std::span<const SettingName> basin_setting_names() { return basin_names().names; }

double get(const PointSettings& s, std::string_view name) {
  return get_named(point_names(), s, name);
}
void set(PointSettings& s, std::string_view name, double value) {
  set_named(point_names(), s, name, value);
}
double get(const BasinSettings& s, std::string_view name) {
  return get_named(basin_names(), s, name);
}
void set(BasinSettings& s, std::string_view name, double value) {
  set_named(basin_names(), s, name, value);
}

}  // namespace snowsuite
