#pragma once
// snowsuite::model: the point and basin snow models as a library.
//
// A run takes its settings (every parameter, site value and option, by field
// or by name), its forcing (one array per quantity, or a source that reads
// records one at a time), an optional start state (what --save-state writes)
// and a sink. The sink receives each step's record as the step ends, and the
// console lines the programs print (the warnings; the final mass balance line
// is the programs' own, from the state's errmbal); the run
// returns the state at its end, from which a later run continues exactly as
// the run in one piece. Nothing is kept between calls: runs in different
// threads share nothing.
//
//   #include <snowsuite/model.hpp>
//
//   snowsuite::PointInput in = snowsuite::read_point_input("master.txt");  // or fill by hand
//   snowsuite::set(in.settings, "rho", 300);
//   snowsuite::PointForcing f;                 // or snowsuite::read_point_forcing(...)
//   f.ta = {...}; f.prec = {...}; ...          // one element per forcing record
//   struct Collect : snowsuite::RecordSink {
//     std::vector<snowsuite::PointRecord> steps;
//     void point_step(const snowsuite::PointRecord& r) override { steps.push_back(r); }
//   } sink;
//   snowsuite::PointState end = snowsuite::run_point(in.settings, f, nullptr, sink);
//   // the next season from where this one ended, its forcing's first row
//   // starting at end.clock (rows before the state's clock are passed over):
//   in.settings.start = end.clock;
//   snowsuite::run_point(in.settings, next_forcing, &end, sink);
//
// With CMake: find_package(snowsuite REQUIRED) and
// target_link_libraries(app PRIVATE snowsuite::model). The library's real
// (4-byte float, or double in a -DSNOW_REAL=double build) comes with the target.
//
// Errors are the exceptions of <snowsuite/errors.hpp>, with the programs'
// messages; input read from memory is named by quantity, row and time.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "snowsuite/errors.hpp"

#ifndef SNOW_REAL
#define SNOW_REAL float
#endif

namespace snowsuite {

// The type of every stored and written real.
using real = SNOW_REAL;

// A model clock: date and hour of day (0 to below 24).
struct Clock {
  int32_t year = 0, month = 0, day = 0;
  real hour = 0;
};

// A run total in real storage: the total and what its rounding still owes it.
struct Total {
  real sum = 0, carry = 0;
};

// ---------------------------------------------------------------- settings

// Where settings came from, for messages. The programs fill these with the
// files and lines they read; settings made in memory keep the defaults, and
// messages then name the setting ("settings: rho (value 7) = 0: ...").
struct PointSources {
  std::string param = "settings", site = "settings", coef = "settings", forcing = "settings";
  std::array<int32_t, 22> param_lines{};
  std::array<int32_t, 5> site_lines{};
  std::array<int32_t, 3> geometry_lines{};  // slope, azi, lat
  int32_t header_line = 0;                  // where the forcing header starts
  std::array<int32_t, 9> header_lines{};    // month day year hour dt U W tausn ts0
};

// Everything a point run needs besides its forcing. Names (for get/set) in
// brackets; units and meanings in the schema (<snowsuite/schema.hpp>).
struct PointSettings {
  // The 22 parameters in the parameter file's order: [train] [tsnow] [es] [cg]
  // [z] [zo] [rho] [rhog] [lc] [ksat] [de] [abg] [avo] [anir0] [ksnow]
  // [kground] [wlow] [ddfac] [fstab] [tg] [dnewsnow] [fsmelt].
  std::array<real, 22> param{};
  // Site: [fc] [df] [apr] [qg] [aep], then [slope] [azi] [lat] in degrees.
  std::array<real, 5> site{};
  real slope = 0, azi = 0, lat = 0;
  // Transmission coefficients: [bca] [bcc], and the mean diurnal temperature
  // range of each month [dtbar1] .. [dtbar12], C.
  real bca = 0, bcc = 0;
  std::array<real, 12> dtbar{};
  // Radiation option [irad]: 0 estimated, 1 measured shortwave, 2 measured
  // shortwave and longwave, 3 or more measured net radiation.
  int32_t irad = 0;
  // The forcing header: the start of the first record [year] [month] [day]
  // [hour], the step [dt] in hours, the initial state [U] kJ/m2, [W] m,
  // [tausn], [ts0] C (-9999 or less: none), then [nskip] records to skip,
  // [condmethod] and the ground heat flux option [iqgopt].
  Clock start;
  real dt = 1;
  real U = 0, W = 0, tausn = 0, ts0 = -9999;
  int32_t nskip = 0, condmethod = 0, iqgopt = 0;
  // [warn_only]: run on with forcing values no weather gives (--warn-only).
  bool warn_only = false;
  PointSources sources;
};

// One point of a depletion curve: the ratio BAW/Wmax and the snow-covered
// fraction at that ratio.
struct CurvePoint {
  real ratio = 0, area = 0;
};

struct BasinSources {
  std::string param = "settings", site = "settings", curve = "settings", forcing = "settings",
              master = "settings";
  std::array<int32_t, 25> param_lines{};
  std::array<int32_t, 9> site_lines{};
  int32_t header_line = 0;                // the start date and step
  std::array<int32_t, 11> state_lines{};  // the initial state
};

// Everything a basin run needs besides its forcing.
struct BasinSettings {
  // The core's 22 parameters (names as for the point), then [df] [qg] [aep].
  std::array<real, 25> param{};
  // [fc] [elev] m, [lat], [lon], [lon_ref] degrees (the clock is shifted by
  // (lon - lon_ref)/15 hours to solar time), [station_elev] m, [lapse] C per
  // m, [slope] [azi] degrees.
  std::array<real, 9> site{};
  // [dtbar1] .. [dtbar12]: the only values of the coefficient file the basin
  // uses (its transmission takes the fixed a = 0.8, c = 2.4).
  std::array<real, 12> dtbar{};
  std::vector<CurvePoint> curve;  // increasing ratios
  // [irad] radiation option (0 estimated; 1 or negative measured shortwave; 2
  // or more net radiation), [output] 1 to hand over the records, [nsub] core
  // sub-steps per forcing step, [condmethod], [layout] 2 for eight values per
  // forcing file record (the eighth unused).
  int32_t irad = 0, output = 1, nsub = 1, condmethod = 0, layout = 1;
  // The forcing header: [year] [month] [day] [hour] [dt]; the initial state
  // [U] (normalised) [W] [tausn] [refDep] [totRefDep] [Wmax] [Afrac]
  // [meltflag] [Wtgt] [Wtgtmax] [Aftgt]; [nskip].
  Clock start;
  real dt = 1;
  std::array<real, 11> state{};
  int32_t nskip = 0;
  bool warn_only = false;  // [warn_only]
  BasinSources sources;
};

// Named access. A name is one of those in brackets above; a name the model
// does not have throws std::out_of_range, a value that an integer setting
// cannot take (not whole) throws std::invalid_argument. Reals are stored as
// `real`.
struct SettingName {
  std::string_view name;
  std::string_view group;  // "param", "site", "coef", "option", "start", "state", "header"
  bool integer;
};
std::span<const SettingName> point_setting_names();
std::span<const SettingName> basin_setting_names();
double get(const PointSettings& s, std::string_view name);
void set(PointSettings& s, std::string_view name, double value);
double get(const BasinSettings& s, std::string_view name);
void set(BasinSettings& s, std::string_view name, double value);

// ----------------------------------------------------------------- forcing

// Point forcing, one element per record; the first nskip records are
// skipped. ta, prec, ws, rh must be given; a quantity the run does not use may
// be left empty (zeros). Units: C, m/hr, m/s, fraction, C, kJ/m2/hr.
struct PointForcing {
  std::vector<real> ta, prec, ws, rh, dtr, qsi, qnet, qg, qli;
};

// Basin forcing at the station, one element per record.
struct BasinForcing {
  std::vector<real> ta, prec, ws, rh, dtr, qsi, qnet;
};

// A forcing read record by record (the programs read their forcing file so,
// and their memory stays flat whatever the length of the run).
class ForcingSource {
 public:
  virtual ~ForcingSource() = default;
  // Fills the next record's first values.size() values, in the order of the
  // forcing file (the point's ta prec ws rh dtr qsi qnet qg qli, the basin's
  // ta prec ws rh dtr qsi qnet [unused]); false at the end of the forcing.
  // `number` counts records from 1 (skipped ones included), for messages.
  virtual bool next(std::span<real> values, int32_t number) = 0;
  // Where the record last read lies, for messages: file and line, or for
  // in-memory forcing "forcing row R (2011-04-18 hour 10)" and line 0.
  virtual std::string file() const = 0;
  virtual int32_t line() const = 0;
};

// --------------------------------------------------------------- the state

// A point run's state between two steps: what --save-state writes.
struct PointState {
  Clock clock;  // the end of the last step, the start of the next
  real dt = 0;
  std::array<real, 5> statev{};  // U kJ/m2, W m, tausn, refDep m, totRefDep m
  int32_t nstepday = 0;
  std::vector<real> tsprevday, taveprevday;  // oldest first; -9999 no value
  real qg = 0;                               // ground heat flux of the next step
  real W0 = 0;                               // W at the start of the run in one piece
  Total cump, cume, cummr;
  real errmbal = 0;
  // Not part of the saved state: forcing records read (skipped ones
  // included), and the name messages give the state ("state", or its file).
  int32_t records = 0;
  std::string source = "state";
};

struct BasinState {
  Clock clock;
  real dt = 0;
  int32_t nsub = 1;
  std::array<real, 11> statev{};  // the basin state, U normalised
  real bawcarry = 0;              // what the rounding of BAW's steps still owes it, m
  int32_t nstepday = 0;
  std::vector<real> tsprevday, taveprevday;
  real W0 = 0;
  Total cump, cume, cummr;
  real errmbal = 0;
  int32_t records = 0;
  std::string source = "state";
};

// State files (--restart, --save-state). Reading checks the layout and the
// build's real type; writing goes through a temporary file renamed at the end.
PointState read_point_state(const std::string& path);
void write_point_state(const std::string& path, const PointState& s, const std::string& forcing);
BasinState read_basin_state(const std::string& path);
void write_basin_state(const std::string& path, const BasinState& s, const std::string& forcing);

// ------------------------------------------------------------------ records

// One point step, stamped with the end of the step: the output file's 36
// values (the input record, the core's detailed record, the mass balance error).
struct PointRecord {
  int32_t year = 0, month = 0, day = 0;
  real hour = 0;
  real atf = 0, hri = 0;
  std::array<real, 7> forcing{};  // Ta P Ws RH Qsi (or net radiation) Qli cos(zen)
  std::array<real, 22> detail{};  // the core's record: Ub SWE tausn Prain Psnow Albedo ...
  real errmbal = 0;
};

// One basin forcing step: the main output's 29 values.
struct BasinRecord {
  int32_t year = 0, month = 0, day = 0;
  real hour = 0;
  std::array<real, 7> step{};     // SWIT SEVAP Afrac cump cume cummr errmbal
  std::array<real, 11> state{};   // the basin state after the step
  std::array<real, 7> forcing{};  // Ta P Ws Td dtr qsiobs qnetob
};

// One basin sub-step on the snow-covered area: the detailed output's 44 values.
struct BasinSubRecord {
  int32_t year = 0, month = 0, day = 0;
  real hour = 0;
  real atf = 0, hri = 0;
  std::array<real, 7> forcing{};
  std::array<real, 22> detail{};
  std::array<real, 9> basin{};  // BAW Afrac meltflag Wtgt Wtgtmax Wmax Aftgt BaSwin BaSub
};

// Receives what a run gives out, in the order the programs write it.
class RecordSink {
 public:
  virtual ~RecordSink() = default;
  virtual void point_step(const PointRecord&) {}
  virtual void basin_step(const BasinRecord&) {}
  virtual void basin_substep(const BasinSubRecord&) {}
  // A step (sub-step) whose physics stopped the run (a state no longer finite,
  // "FMELT is NEGATIVE!"): the parts of its record made before, `records` of
  // its three (1: the inputs up to the forcing; 2: and the core's detailed
  // record). The programs write these parts, as they always have; the run
  // then throws.
  virtual void point_step_failed(const PointRecord&, int32_t /*records*/) {}
  virtual void basin_substep_failed(const BasinSubRecord&, int32_t /*records*/) {}
  // A console line without its line end: the warnings of the start-up, of the
  // steps and, at the end, of unusual forcing values. (The programs print the
  // final "TOTAL MASS BALANCE ERROR = " line from the state's errmbal.)
  virtual void console(std::string_view) {}
  // How the core integrated each step (snowbasin: each core sub-step): into
  // how many halvings its deepest part was divided (0: whole) and whether the
  // melt closure ended one of its parts. The programs count them for the
  // line that ends a run.
  virtual void step_integrated(int32_t /*halvings*/, bool /*melt_closure*/) {}
  // Once the start-up checks have passed, before the first step (the
  // programs create their output files here, so that a failed start-up
  // leaves none behind); and after the last step, before the end-of-run
  // warnings (the programs close their files here: an error thrown here
  // ends the run as a failure).
  virtual void run_started() {}
  virtual void run_ended() {}
  // Asked between steps: true ends the run there (the programs' SIGINT).
  // The run then returns the state after the last whole step and gives no
  // mass balance line.
  virtual bool stop_requested() { return false; }
};

// ------------------------------------------------------------------ running

// Runs the point model: checks the settings (an impossible value throws
// InputError, an unusual one is a console line), skips nskip records, then
// steps through every remaining record. With `start`, the run continues from
// that state: the records before its clock are passed over, and the record to
// continue with must start at its clock. Returns the state at the end.
PointState run_point(const PointSettings& s, ForcingSource& forcing, const PointState* start,
                     RecordSink& sink);
PointState run_point(const PointSettings& s, const PointForcing& forcing,
                     const PointState* start, RecordSink& sink);

BasinState run_basin(const BasinSettings& s, ForcingSource& forcing, const BasinState* start,
                     RecordSink& sink);
BasinState run_basin(const BasinSettings& s, const BasinForcing& forcing,
                     const BasinState* start, RecordSink& sink);

// The row of in-memory forcing as a source (for callers that mix their own
// sources with arrays). The forcing must outlive the source.
std::unique_ptr<ForcingSource> point_forcing_source(const PointForcing& f, const PointSettings& s);
std::unique_ptr<ForcingSource> basin_forcing_source(const BasinForcing& f, const BasinSettings& s);

// ---------------------------------------------------------- the input files

// The files a point master file names, and the settings they give (the
// forcing file's header among them), with their files and lines for messages.
struct PointFiles {
  std::string master, forcing, output, param, site, coef;
};
struct PointInput {
  PointFiles files;
  PointSettings settings;
};
// Reads the master file (names relative to the current folder, as the
// programs resolve them), the parameter, site and coefficient files and,
// unless `forcing_header` is false, the forcing file's header. (The programs
// read the header through point_forcing_file, which opens the forcing once: it
// may be a pipe.)
PointInput read_point_input(const std::string& master, bool forcing_header = true);

struct BasinFiles {
  std::string master, forcing, main, detail, param, site, coef, curve;
};
struct BasinInput {
  BasinFiles files;
  BasinSettings settings;
  // Console lines about what the files give in vain (the coefficient file's
  // a and c, which the basin does not use), for the caller to show.
  std::vector<std::string> notes;
};
BasinInput read_basin_input(const std::string& master, bool forcing_header = true);

// The forcing file's records after its header, read one at a time. With
// `header`, the header's items go into it, checked as the programs check them.
std::unique_ptr<ForcingSource> point_forcing_file(const std::string& path,
                                                  PointSettings* header = nullptr);
std::unique_ptr<ForcingSource> basin_forcing_file(const std::string& path,
                                                  BasinSettings* header = nullptr);
// The whole forcing file's records in memory (for callers that want arrays).
PointForcing read_point_forcing(const std::string& path);
BasinForcing read_basin_forcing(const std::string& path, int32_t layout);

}  // namespace snowsuite
