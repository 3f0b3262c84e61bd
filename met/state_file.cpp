/*
 * Saves a model's state as named lines of text at the end of a run, and lets a later run check
 * that text and continue from it. StateWriter fills a temporary file line by line, and commit()
 * moves it to its final name. StateReader parses the whole file into a map when it is constructed;
 * the typed getters then look lines up by name, convert their words and mark them used, so
 * check_all_used() belongs after the last getter. The free functions tie a state to its run: they
 * guard the run's files, compare time steps and bring the forcing up to the saved clock.
 */
#include "state_file.hpp"

#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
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

// equivalent() can only confirm files that exist, so names of files still to be created are
// compared as resolved paths: with an existing folder dir, "dir/new" and "dir/../dir/new" match.
// If neither way gives an answer, the files count as different.
bool same_file(const std::string& a, const std::string& b) {
  std::error_code ec;
  if (std::filesystem::equivalent(a, b, ec)) return true;
  const auto ca = std::filesystem::weakly_canonical(a, ec);
  // The first !ec belongs to the path of a, the last to that of b, since the call in between sets
  // ec again.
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

// Only the files the caller lists are compared; state.restart is not looked at here, so saving
// over the state the run started from is refused only if the caller lists it.
void check_save_state(const StateFiles& state,
                      std::initializer_list<std::pair<const char*, const std::string*>> files) {
  if (!state.save) return;
  for (const auto& [role, file] : files)
    if (same_file(*state.save, *file))
      throw InputError(*state.save, std::string("--save-state would overwrite the ") + role +
                                        " file of the run");
}

real matching_dt(const StateReader& state, real dt, const std::string& forcing_file) {
  const real saved = state.get_real("dt");
  // An exact comparison works because the saved text reads back as the very same real. Reading
  // "dt" here also marks its line as used.
  if (saved != dt)
    throw InputError(forcing_file, "the time step dt = " + format_real(dt) +
                                       " hours is not the state's dt = " + format_real(saved) +
                                       " (" + state.name() + ")");
  return saved;
}

// With clock at hour 0, dt = 1 and until at hour 3 of the same day, three records are read and
// dropped, records grows by 3 and clock stands at hour 3. The next record read is then the first
// one the continued run needs.
void pass_over_records(snowsuite::ForcingSource& forcing, size_t nvalues, real dt, StateClock& clock,
                       int32_t& records, const StateClock& until, const std::string& state_file) {
  std::vector<real> v(nvalues);
  const double target = hours(until);
  bool passed = false;
  // The margin keeps rounding from costing a record: at hour 11.9999 with the target at 12, the
  // clock is already past 11.99972 and the loop stops.
  while (hours(clock) < target - SAME_INSTANT) {
    if (!forcing.next(v, records + 1))
      throw InputError(forcing.file(), "the file ends at " + text(clock) +
                                           ", before the clock of the state " + state_file + ", " +
                                           text(until) + ": it holds no record to continue with");
    ++records;
    UPDATETIME(clock.year, clock.month, clock.day, clock.hour, dt);
    passed = true;
  }
  // Catches a clock that stepped over the target, as with dt = 3 from hour 0 to hour 4, which ends
  // at hour 6, and one that began after it, when the loop never ran; passed tells the two apart.
  if (std::abs(hours(clock) - target) > SAME_INSTANT)
    throw InputError(forcing.file(),
                     "record " + std::to_string(records + 1) + " starts at " + text(clock) +
                         ", and the state " + state_file + " continues at " + text(until) +
                         (passed ? ": the records are not on the state's steps"
                                 : ": the records from the state's clock on are missing"));
}

// path_ is declared before temp_, so it is already set when temp_ is built from it. The temporary
// name stays in the same folder, which keeps the rename in commit() within one file system.
StateWriter::StateWriter(std::string path, std::string_view program)
    : path_(std::move(path)), temp_(path_ + ".tmp") {
  file_ = std::fopen(temp_.c_str(), "wb");
  if (!file_) throw OutputError(temp_, std::string("cannot create: ") + std::strerror(errno));
  text(header_word(program) + " " + std::to_string(STATE_FORMAT) + "\n");
  text("real " + std::string(REAL_NAME) + "\n");
}

StateWriter::~StateWriter() {
  if (file_) {
    std::fclose(file_);
    std::remove(temp_.c_str());
  }
}

// A short write only sets failed_, which is never cleared; commit() turns it into an error, so
// callers need not check each put().
void StateWriter::text(std::string_view s) {
  if (std::fwrite(s.data(), 1, s.size(), file_) != s.size()) failed_ = true;
}

// The text must hold no line break: what follows one would be read back as a quantity.
void StateWriter::comment(std::string_view line) { text("# " + std::string(line) + "\n"); }

// The reader splits lines at blanks, so a name must be a single word and must not start with '#'.
// An empty span writes the name alone.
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

// Can be called once: it gives up the file handle, and nothing can be written afterwards.
void StateWriter::commit() {
  std::FILE* f = file_;
  // Cleared first, so that the destructor does not close the file a second time when an error is
  // thrown below.
  file_ = nullptr;
  const bool written = !failed_ && std::fflush(f) == 0 && !std::ferror(f);
  // Kept before fclose(), which may change errno.
  const int err = errno;
  // fclose() stands first in the condition so that the file is closed even after a failed write;
  // closing can itself report an error for data still on its way out.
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
  // On Linux a stream can open a folder and fails only when reading from it, so this case is
  // tested beforehand.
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
    // Blank lines and comments may stand anywhere, even before the header; they still count in
    // number, so messages give the file's own line numbers.
    if (!(words >> name) || name[0] == '#') continue;
    Line line{number, {}};
    for (std::string w; words >> w;) line.values.push_back(w);
    // wanted counts the header lines accepted so far: at 0 the program line is due, at 1 the
    // "real" line, and from 2 on every line is a quantity.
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
      // Shortest digits are exact only for the type they were written from: a float's "0.1" read
      // as a double is a different number.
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
  // Reached with 0 or 1 for an empty file, one of comments alone, or one that stops after its
  // first line.
  if (wanted < 2)
    throw InputError(path, number == 0 ? "the file is empty: it is no state file"
                                       : "the file ends before its \"real\" line");
}

// Checking the count here is what lets value() index the words without a test of its own. The line
// is marked used although the reader is const, because used is mutable.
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
  // The whole word must be consumed: for an integer, "3.5" stops at the point and is refused.
  // from_chars also takes no leading '+', and a number too large for T ends here as well.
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
  // The month is tested first, so days_in_month() is only asked about months 1 to 12. 2011 2 29 is
  // refused, and so is hour 24, since midnight is hour 0 of the next day.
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

// Lines are visited in order of name, so with several unknown ones the message gives the
// alphabetically first, not the first in the file.
void StateReader::check_all_used() const {
  for (const auto& [name, line] : lines_)
    if (!line.used)
      throw InputError(path_, line.number, "\"" + name + "\" is no quantity of this state");
}

// The sum is made in double: 2011-06-30 hour 0 is 15155 days or 363720 hours, where neighbouring
// floats lie 1/32 hour apart, far coarser than the one second that clock comparisons allow.
double clock_hours(int32_t year, int32_t month, int32_t day, real hour) {
  return static_cast<double>(days_from_civil(year, month, day)) * 24 + hour;
}

// Must also cope with impossible dates, since get_clock() uses it to show a clock it refuses;
// three ints of up to 11 characters and two dashes fit in the buffer.
std::string clock_text(int32_t year, int32_t month, int32_t day, real hour) {
  char date[64];
  std::snprintf(date, sizeof date, "%04d-%02d-%02d", static_cast<int>(year),
                static_cast<int>(month), static_cast<int>(day));
  return std::string(date) + " hour " + shortest_text(hour);
}
