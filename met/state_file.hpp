#pragma once
// State files: what a model run leaves at its end (--save-state) and what a
// continued run starts from (--restart).
//
// A state file is text, one quantity per line: its name, then its values.
// Reals are written in their shortest round-trip form, so that a continued
// run starts from exactly the reals the first run left; lines starting with
// '#' are comments for the reader. The first lines name the program, the
// layout and the build's real type:
//
//   snowpoint-state 1
//   real float
//   # the clock at the end of the last step: year month day hour
//   clock 2011 6 30 0
//   statev 0 0 0.44 0 0
//   ...

#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "compensated_sum.hpp"
#include "freeformat.hpp"
#include "real.hpp"
#include "snowsuite/model.hpp"

// The state files of a model's command line.
struct StateFiles {
  std::optional<std::string> restart;  // --restart FILE: start from this state
  std::optional<std::string> save;     // --save-state FILE: write the state at the end
};

// Takes --restart FILE and --save-state FILE out of the arguments.
StateFiles take_state_options(int& argc, char* argv[]);

// Throws when the state file to be written is one of the run's files, given
// as (role, name): "the forcing file".
void check_save_state(const StateFiles& state,
                      std::initializer_list<std::pair<const char*, const std::string*>> files);

// A model clock: date and hour of day.
struct StateClock {
  int32_t year = 0, month = 0, day = 0;
  real hour = 0;
};

// The number of the layout the models write; a file of another layout is refused.
inline constexpr int32_t STATE_FORMAT = 1;

// Writes a state file by way of a temporary file beside it, renamed over it
// by commit(): a run that fails before commit() leaves an earlier state file
// (which may be the one the run started from) as it was.
class StateWriter {
 public:
  // `program` is the model's name ("snowpoint"); the first lines are written here.
  StateWriter(std::string path, std::string_view program);
  ~StateWriter();  // removes the temporary file when commit() was not reached
  StateWriter(const StateWriter&) = delete;
  StateWriter& operator=(const StateWriter&) = delete;

  void comment(std::string_view text);  // "# text"
  void put(std::string_view name, std::span<const real> values);
  void put(std::string_view name, std::span<const int32_t> values);
  void put(std::string_view name, real value) { put(name, std::span<const real>(&value, 1)); }
  void put(std::string_view name, int32_t value) { put(name, std::span<const int32_t>(&value, 1)); }
  // "name year month day hour"
  void put(std::string_view name, const StateClock& c);
  // "name sum carry": a run total and the rounding it still owes itself.
  void put(std::string_view name, const RunTotal& t);
  // Writes everything out and puts the file in place; throws OutputError.
  void commit();

 private:
  void text(std::string_view s);
  std::string path_, temp_;
  std::FILE* file_ = nullptr;
  bool failed_ = false;
};

// Reads a whole state file and hands out its quantities by name. Every error
// is an InputError naming the file and, where there is one, the line.
class StateReader {
 public:
  // Reads the file and checks its first lines: the program, the layout and
  // the real type of this build.
  StateReader(const std::string& path, std::string_view program);

  real get_real(std::string_view name) const;
  int32_t get_int(std::string_view name) const;
  // Exactly n values.
  std::vector<real> get_reals(std::string_view name, size_t n) const;
  std::vector<int32_t> get_ints(std::string_view name, size_t n) const;
  // A date and an hour of that day (0 to below 24).
  StateClock get_clock(std::string_view name) const;
  RunTotal get_total(std::string_view name) const;
  // Throws unless every line has been asked for: a line this program does not
  // know means a file of another kind.
  void check_all_used() const;
  const std::string& name() const { return path_; }

 private:
  struct Line {
    int32_t number;
    std::vector<std::string> values;
    mutable bool used = false;
  };
  const Line& find(std::string_view name, size_t n) const;
  // Value k of the line, or all n values of the quantity, read whole as
  // reals or integers (T is real or int32_t).
  template <class T>
  T value(const Line& line, std::string_view name, size_t k) const;
  template <class T>
  std::vector<T> values(std::string_view name, size_t n) const;
  std::string path_;
  std::map<std::string, Line, std::less<>> lines_;
};

// The state's time step "dt", which must be the run's `dt`; throws, naming the
// forcing file of the run, when it is not.
real matching_dt(const StateReader& state, real dt, const std::string& forcing_file);

// Passes over the forcing records of `nvalues` values that start before the
// state's clock `until`, advancing `clock` by dt and counting `records` for
// each, as the simulation loop would; throws, naming both clocks, unless the
// record that follows starts at `until` (to within a second).
void pass_over_records(snowsuite::ForcingSource& forcing, size_t nvalues, real dt, StateClock& clock,
                       int32_t& records, const StateClock& until, const std::string& state_file);

// Hours from 1970-01-01 00:00 to the date and hour, on the Gregorian
// calendar of the model clock; for comparing clocks.
double clock_hours(int32_t year, int32_t month, int32_t day, real hour);

// "2011-06-30 hour 23.5": a clock for messages, the hour as the model holds it.
std::string clock_text(int32_t year, int32_t month, int32_t day, real hour);
