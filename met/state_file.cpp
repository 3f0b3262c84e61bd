#include "state_file.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <type_traits>

#include "calendar.hpp"
#include "errors.hpp"
#include "program.hpp"
#include "record_writer.hpp"
#include "shortest_text.hpp"

namespace {

constexpr std::string_view REAL_NAME = sizeof(real) == sizeof(float) ? "float" : "double";

// Clocks closer than a second are the same instant: the hour is a real, and a
// forcing header written by hand cannot give a clock's last bits.
constexpr double SAME_INSTANT = 1.0 / 3600;

std::string header_word(std::string_view program) { return std::string(program) + "-state"; }

bool same_file(const std::string& a, const std::string& b) {
  std::error_code ec;
  if (std::filesystem::equivalent(a, b, ec)) return true;
  const auto ca = std::filesystem::weakly_canonical(a, ec);
  return !ec && ca == std::filesystem::weakly_canonical(b, ec) && !ec;
}

double hours(const StateClock& c) { return clock_hours(c.year, c.month, c.day, c.hour); }

std::string text(const StateClock& c) { return clock_text(c.year, c.month, c.day, c.hour); }

}  // namespace

StateFiles take_state_options(int& argc, char* argv[]) {
  StateFiles f;
  f.restart = take_option(argc, argv, "--restart");
  f.save = take_option(argc, argv, "--save-state");
  return f;
}

void check_save_state(const StateFiles& state,
                      std::initializer_list<std::pair<const char*, const std::string*>> files) {
  if (!state.save) return;
  state_file_target(*state.save);  // refused now, before the run, as at its end
  for (const auto& [role, file] : files)
    if (same_file(*state.save, *file))
      throw InputError(*state.save, std::string("--save-state would overwrite the ") + role +
                                        " file of the run");
}

real matching_dt(const StateReader& state, real dt, const std::string& forcing_file) {
  const real saved = state.get_real("dt");
  if (saved != dt)
    throw InputError(forcing_file, "the time step dt = " + format_real(dt) +
                                       " hours is not the state's dt = " + format_real(saved) +
                                       " (" + state.name() + ")");
  return saved;
}

void pass_over_records(snowsuite::ForcingSource& forcing, size_t nvalues, real dt, StateClock& clock,
                       int32_t& records, const StateClock& until, const std::string& state_file) {
  std::vector<real> v(nvalues);
  const double target = hours(until);
  bool passed = false;
  while (hours(clock) < target - SAME_INSTANT) {
    if (!forcing.next(v, records + 1))
      throw InputError(forcing.file(), "the file ends at " + text(clock) +
                                           ", before the clock of the state " + state_file + ", " +
                                           text(until) + ": it holds no record to continue with");
    ++records;
    UPDATETIME(clock.year, clock.month, clock.day, clock.hour, dt);
    passed = true;
  }
  if (std::abs(hours(clock) - target) > SAME_INSTANT)
    throw InputError(forcing.file(),
                     "record " + std::to_string(records + 1) + " starts at " + text(clock) +
                         ", and the state " + state_file + " continues at " + text(until) +
                         (passed ? ": the records are not on the state's steps"
                                 : ": the records from the state's clock on are missing"));
}

std::string state_file_target(const std::string& path) {
  namespace fs = std::filesystem;
  fs::path p = path;
  std::error_code ec;
  // A link names the file to write: the state goes to its target, and the
  // link stays. Forty links deep is a loop, as for the system's own lookup.
  for (int depth = 0; fs::is_symlink(fs::symlink_status(p, ec)); ++depth) {
    if (depth == 40) throw OutputError(path, "--save-state: too many levels of symbolic links");
    const fs::path to = fs::read_symlink(p, ec);
    if (ec) throw OutputError(path, "--save-state: cannot read the link: " + ec.message());
    p = to.is_absolute() ? to : p.parent_path() / to;
  }
  // Its folder is where the temporary file goes: without one the run would
  // only fail at its end.
  const fs::path folder = p.parent_path().empty() ? fs::path(".") : p.parent_path();
  if (!fs::is_directory(folder, ec))
    throw OutputError(
        path, "--save-state: there is no folder " + folder.string() + " to put the state in");
  const fs::file_status st = fs::status(p, ec);
  if (fs::exists(st) && !fs::is_regular_file(st)) {
    const char* kind = fs::is_directory(st)                                 ? "a folder"
                       : fs::is_fifo(st)                                    ? "a FIFO"
                       : fs::is_character_file(st) || fs::is_block_file(st) ? "a device"
                       : fs::is_socket(st)                                  ? "a socket"
                                                                            : "no regular file";
    throw OutputError(path, std::string("--save-state names ") + kind +
                                ": only a regular file is replaced by the state");
  }
  return p.string();
}

StateWriter::StateWriter(std::string path, std::string_view program)
    : path_(state_file_target(path)) {
  // A name of its own beside the file, so that runs saving one state at once
  // each put a whole state in place, the last one's.
  std::string name = path_ + ".XXXXXX";
  const int fd = ::mkstemp(name.data());
  if (fd < 0)
    throw OutputError(
        path_, std::string("cannot create a temporary file beside it: ") + std::strerror(errno));
  temp_ = name;
  // mkstemp makes the file for its owner alone: give it what a file created
  // in its place would have, or the mode of the state it replaces.
  struct stat old {};
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(fd, ::stat(path_.c_str(), &old) == 0 ? (old.st_mode & 07777) : (0666 & ~mask));
  file_ = ::fdopen(fd, "wb");
  if (!file_) {
    const int err = errno;
    ::close(fd);
    std::remove(temp_.c_str());
    throw OutputError(temp_, std::string("cannot create: ") + std::strerror(err));
  }
  text(header_word(program) + " " + std::to_string(STATE_FORMAT) + "\n");
  text("real " + std::string(REAL_NAME) + "\n");
}

StateWriter::~StateWriter() {
  if (file_) {
    std::fclose(file_);
    std::remove(temp_.c_str());
  }
}

void StateWriter::text(std::string_view s) {
  if (std::fwrite(s.data(), 1, s.size(), file_) != s.size()) failed_ = true;
}

void StateWriter::comment(std::string_view line) { text("# " + std::string(line) + "\n"); }

void StateWriter::put(std::string_view name, std::span<const real> values) {
  std::string line(name);
  for (real v : values) {
    line += ' ';
    line += shortest_text(v);
  }
  text(line + "\n");
}

void StateWriter::put(std::string_view name, std::span<const int32_t> values) {
  std::string line(name);
  for (int32_t v : values) {
    line += ' ';
    line += std::to_string(v);
  }
  text(line + "\n");
}

void StateWriter::put(std::string_view name, const StateClock& c) {
  text(std::string(name) + " " + std::to_string(c.year) + " " + std::to_string(c.month) + " " +
       std::to_string(c.day) + " " + shortest_text(c.hour) + "\n");
}

void StateWriter::put(std::string_view name, const RunTotal& t) {
  put(name, std::array<real, 2>{t.sum, t.carry});
}

void StateWriter::commit() {
  std::FILE* f = file_;
  file_ = nullptr;
  const bool written = !failed_ && std::fflush(f) == 0 && !std::ferror(f);
  const int err = errno;
  if (std::fclose(f) != 0 || !written) {
    std::remove(temp_.c_str());
    throw OutputError(temp_, std::string("write error: ") + std::strerror(written ? errno : err));
  }
  std::error_code ec;
  std::filesystem::rename(temp_, path_, ec);
  if (ec) {
    std::remove(temp_.c_str());
    throw OutputError(path_, "cannot put the state file in place: " + ec.message());
  }
}

StateReader::StateReader(const std::string& path, std::string_view program) : path_(path) {
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec))
    throw InputError(path, "cannot open: " + std::string(std::strerror(EISDIR)));
  std::ifstream in(path, std::ios::binary);
  if (!in) throw InputError(path, "cannot open: " + std::string(std::strerror(errno)));
  std::string text;
  int32_t number = 0;
  int32_t wanted = 0;  // lines of the two header lines still to come
  while (std::getline(in, text)) {
    ++number;
    if (!text.empty() && text.back() == '\r') text.pop_back();
    std::istringstream words(text);
    std::string name;
    if (!(words >> name) || name[0] == '#') continue;
    Line line{number, {}};
    for (std::string w; words >> w;) line.values.push_back(w);
    if (wanted == 0) {
      // The first line says whose state this is and in which layout.
      if (name != header_word(program))
        throw InputError(path, number,
                         "not a " + std::string(program) + " state file: it starts with \"" + name +
                             "\", not \"" + header_word(program) + "\"");
      if (line.values.size() != 1 || line.values[0] != std::to_string(STATE_FORMAT))
        throw InputError(path, number,
                         "state layout " + (line.values.empty() ? "?" : line.values[0]) +
                             " is not layout " + std::to_string(STATE_FORMAT) + ", which this " +
                             std::string(program) + " reads");
      wanted = 1;
      continue;
    }
    if (wanted == 1) {
      if (name != "real" || line.values.size() != 1)
        throw InputError(path, number, "the second line must be \"real float\" or \"real double\"");
      if (line.values[0] != REAL_NAME)
        throw InputError(path, number,
                         "the state holds " + line.values[0] + " reals, and this " +
                             std::string(program) + " is built with " + std::string(REAL_NAME) +
                             " reals (SNOW_REAL): continue the run with the build that began it");
      wanted = 2;
      continue;
    }
    if (!lines_.emplace(name, std::move(line)).second)
      throw InputError(path, number, "\"" + name + "\" is given twice");
  }
  if (in.bad()) throw InputError(path, "read error: " + std::string(std::strerror(errno)));
  if (wanted < 2)
    throw InputError(path, number == 0 ? "the file is empty: it is no state file"
                                       : "the file ends before its \"real\" line");
}

const StateReader::Line& StateReader::find(std::string_view name, size_t n) const {
  const auto it = lines_.find(name);
  if (it == lines_.end())
    throw InputError(path_, "no line \"" + std::string(name) + "\": the state is incomplete");
  const Line& line = it->second;
  if (line.values.size() != n)
    throw InputError(path_, line.number,
                     std::string(name) + " holds " + std::to_string(line.values.size()) +
                         " values, not " + std::to_string(n));
  line.used = true;
  return line;
}

template <class T>
T StateReader::value(const Line& line, std::string_view name, size_t k) const {
  const std::string& w = line.values[k];
  const char* last = w.data() + w.size();
  T v = 0;
  const auto [ptr, ec] = std::from_chars(w.data(), last, v);
  if (ec != std::errc() || ptr != last)
    throw InputError(path_, line.number,
                     std::string(name) + " value " + std::to_string(k + 1) + ": expected " +
                         (std::is_integral_v<T> ? "an integer" : "a real number") + ", found \"" +
                         w + "\"");
  // from_chars reads "nan" and "inf" too: no step could continue from them,
  // and a NaN in a history or a run total would pass every later step unseen.
  if constexpr (!std::is_integral_v<T>)
    if (!std::isfinite(v))
      throw InputError(path_, line.number,
                       std::string(name) + " value " + std::to_string(k + 1) + " = " + w +
                           " is not a finite number");
  return v;
}

template <class T>
std::vector<T> StateReader::values(std::string_view name, size_t n) const {
  const Line& line = find(name, n);
  std::vector<T> v(n);
  for (size_t k = 0; k < n; ++k) v[k] = value<T>(line, name, k);
  return v;
}

std::vector<real> StateReader::get_reals(std::string_view name, size_t n) const {
  return values<real>(name, n);
}

std::vector<int32_t> StateReader::get_ints(std::string_view name, size_t n) const {
  return values<int32_t>(name, n);
}

StateClock StateReader::get_clock(std::string_view name) const {
  const Line& line = find(name, 4);
  StateClock c;
  c.year = value<int32_t>(line, name, 0);
  c.month = value<int32_t>(line, name, 1);
  c.day = value<int32_t>(line, name, 2);
  c.hour = value<real>(line, name, 3);
  if (c.month < 1 || c.month > 12 || c.day < 1 || c.day > days_in_month(c.year, c.month) ||
      !(c.hour >= 0 && c.hour < 24))
    throw InputError(path_, line.number,
                     std::string(name) + " " + clock_text(c.year, c.month, c.day, c.hour) +
                         " is no date and hour of the day");
  return c;
}

RunTotal StateReader::get_total(std::string_view name) const {
  const std::vector<real> v = get_reals(name, 2);
  return RunTotal{v[0], v[1]};
}

real StateReader::get_real(std::string_view name) const { return get_reals(name, 1)[0]; }

int32_t StateReader::get_int(std::string_view name) const { return get_ints(name, 1)[0]; }

int32_t StateReader::line(std::string_view name) const {
  const auto it = lines_.find(name);
  return it == lines_.end() ? 0 : it->second.number;
}

std::string check_state_value(const StateReader& state, std::string_view name, size_t k,
                              const char* what, real value, const PhysicalRange& range) {
  return check_range(state.name(), state.line(name),
                     std::string(name) + " value " + std::to_string(k + 1) + " (" + what + ")",
                     value, range);
}

void check_state_water(const StateReader& state, std::string_view name, size_t k, const char* what,
                       real W) {
  constexpr real most = 1e4;
  if (W > most)
    throw InputError(
        state.name(), state.line(name),
        std::string(name) + " value " + std::to_string(k + 1) + " (" + what +
            ") = " + format_real(W) +
            ": a water equivalent must be at most 10000 m (no ice sheet holds as much)");
}

namespace {

// Where no value is yet, as the start-up fills the histories.
constexpr real NO_VALUE = -9999;

const PhysicalRange HISTORY_TEMPERATURE{
    -273.15, 100, false, false, -100, 40, "a temperature of the pack and its ground", "C"};

}  // namespace

void check_state_history(const StateReader& state, std::string_view name,
                         std::span<const real> history) {
  for (size_t k = 0; k < history.size(); ++k)
    if (history[k] != NO_VALUE) {
      const int32_t line = state.line(name);
      const std::string label = std::string(name) + " value " + std::to_string(k + 1);
      const real v = history[k];
      if (!(v >= HISTORY_TEMPERATURE.low && v <= HISTORY_TEMPERATURE.high))
        throw InputError(state.name(), line,
                         label + " = " + format_real(v) + ": " + HISTORY_TEMPERATURE.meaning +
                             " must be -9999 (no value yet) or within -273.15 to 100 C");
    }
}

void check_state_carry(const StateReader& state, std::string_view name, size_t k, real sum,
                       real carry) {
  // Compensated addition leaves about half a unit in the last place of the
  // new sum (up to one and a half when the amount added exceeds the sum);
  // a sum at or near 0 may carry a few of the smallest reals.
  const real ulp = std::max(4 * std::abs(sum) * std::numeric_limits<real>::epsilon(),
                            std::numeric_limits<real>::min());
  if (!(std::abs(carry) <= ulp))
    throw InputError(state.name(), state.line(name),
                     std::string(name) + " value " + std::to_string(k + 1) + " = " +
                         format_real(carry) + ": the rounding carried for the sum " +
                         format_real(sum) + " must be at most a few units in its last place, " +
                         format_real(ulp));
}

void check_state_total(const StateReader& state, std::string_view name, const RunTotal& total,
                       bool nonnegative) {
  if (nonnegative && !(total.sum >= 0))
    throw InputError(state.name(), state.line(name),
                     std::string(name) + " value 1 = " + format_real(total.sum) +
                         ": a total of amounts that are never negative must be at least 0 m");
  check_state_carry(state, name, 1, total.sum, total.carry);
}

void StateReader::check_all_used() const {
  for (const auto& [name, line] : lines_)
    if (!line.used)
      throw InputError(path_, line.number, "\"" + name + "\" is no quantity of this state");
}

double clock_hours(int32_t year, int32_t month, int32_t day, real hour) {
  return static_cast<double>(days_from_civil(year, month, day)) * 24 + hour;
}

std::string clock_text(int32_t year, int32_t month, int32_t day, real hour) {
  char date[64];
  std::snprintf(date, sizeof date, "%04d-%02d-%02d", static_cast<int>(year),
                static_cast<int>(month), static_cast<int>(day));
  return std::string(date) + " hour " + shortest_text(hour);
}
