// snowpoint: the snowpack at one point, from a master file naming its inputs.
// The front end of the model library: it reads the files the master file
// names, runs the model and writes each step's record as the step ends.

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "console_sink.hpp"
#include "distinct_files.hpp"
#include "interrupt.hpp"
#include "model_netcdf.hpp"
#include "program.hpp"
#include "real.hpp"
#include "record_lengths.hpp"
#include "record_writer.hpp"
#include "restart.hpp"
#include "snowsuite/model.hpp"
#include "state_file.hpp"

namespace {

// The output file, created once the start-up has passed: 36 numbers a step,
// in three records (the inputs, the core's detailed record, the mass balance
// error); the NetCDF file of --netcdf, and with --no-text that alone.
class OutputFile final : public ConsoleSink {
 public:
  OutputFile(std::string path, bool text, RunNetcdf nc)
      : path_(std::move(path)), text_(text), nc_(std::move(nc)) {}
  void run_started() override {
    nc_.open();
    if (text_) out_.emplace(path_, NPOINTSTEP_LINES);
  }
  void point_step(const snowsuite::PointRecord& r) override {
    write(r, 3);
    nc_.record(r);
    ++steps_;
  }
  void point_step_failed(const snowsuite::PointRecord& r, int32_t records) override {
    write(r, records);
  }
  void run_ended() override {
    if (out_) out_->close();
    nc_.close();
  }
  // A signal ends the run between two steps (see interrupt.hpp).
  bool stop_requested() override { return interruption(); }
  int32_t steps() const { return steps_; }

 private:
  // The first `records` of the step's three records.
  void write(const snowsuite::PointRecord& r, int32_t records) {
    if (!out_) return;
    RecordWriter& out = *out_;
    out.put(r.year);
    out.put(r.month);
    out.put(r.day);
    out.put(r.hour);
    out.put(r.atf);
    out.put(r.hri);
    out.put(r.forcing);
    out.end_record();
    if (records < 2) return;
    out.put(r.detail);
    out.end_record();
    if (records < 3) return;
    out.put(r.errmbal);
    out.end_record();
  }
  std::string path_;
  bool text_;
  std::optional<RecordWriter> out_;
  RunNetcdf nc_;
  int32_t steps_ = 0;
};

// The NetCDF file of --netcdf, if asked for: the station at the site's latitude.
RunNetcdf point_netcdf(const ModelNetcdfOptions& nc, const snowsuite::PointInput& in,
                       const StateFiles& state) {
  if (!nc.main) return {};
  const snowsuite::PointFiles& f = in.files;
  std::vector<RunFile> inputs = {{"master file", f.master},
                                 {"forcing file", f.forcing},
                                 {"parameter file", f.param},
                                 {"site file", f.site},
                                 {"coefficient file", f.coef}};
  std::vector<RunFile> outputs = {{"NetCDF file", *nc.main}};
  if (!nc.no_text) outputs.push_back({"output file", f.output});
  if (state.restart) inputs.push_back({"state file", *state.restart});
  if (state.save) outputs.push_back({"state file", *state.save});
  check_distinct_files("command line", inputs, outputs);
  NetcdfDescription d;
  d.kind = "point";
  d.zone = nc.station.zone;
  d.deflate = nc.station.deflate.value_or(NetcdfDescription::MODEL_DEFLATE);
  d.station = {nc.station.name.value_or(file_stem(f.output)), decimal_value(in.settings.lat),
               nc.station.longitude, nc.station.altitude};
  d.history = nc.command;
  d.settings_file = f.master;
  d.by_the_model = true;
  return RunNetcdf(*nc.main, d);
}

// Where a signal stopped the run, for its message.
// `output`: the text output, or the NetCDF file without it.
std::string interrupted_at(const snowsuite::PointFiles& files, const std::string& output,
                           const snowsuite::PointState& st, int32_t steps) {
  if (steps == 0) return "before the first step: " + output + " is empty";
  const snowsuite::Clock& c = st.clock;
  return "after record " + std::to_string(st.records) + " of " + files.forcing +
         ", the step ending " + std::to_string(c.year) + " " + std::to_string(c.month) + " " +
         std::to_string(c.day) + " " + format_real(c.hour) + ": " + output + " holds the " +
         std::to_string(steps) + " steps up to it, whole";
}

const ProgramInfo INFO{
    "snowpoint",
    "[--warn-only] [--night-warnings N] [--restart STATE] [--save-state STATE] [--netcdf FILE "
    "[--no-text] [--station-name NAME] [--longitude DEG] [--altitude M] [--utc-offset H] "
    "[--deflate N]] [masterfile]",
    "Simulates the snowpack at one point from the files the master file "
    "names; without an argument it asks for the master file name.\n"
    "--warn-only: run on with forcing values that no weather gives (warned of at "
    "the end) instead of stopping at the first.\n"
    "--night-warnings N: write the night-time shortwave warning for its first N "
    "occurrences only, and their number at the end.\n"
    "--save-state STATE writes the state at the end of the run, from which "
    "--restart STATE continues it.\n"
    "--netcdf FILE writes the output as a CF NetCDF file too, as snow2nc would; --no-text "
    "leaves the text output out."};
}  // namespace

int main(int argc, char* argv[]) {
  return run_program("snowpoint", [&] {
    // Inside run_program, which fails the run when standard output cannot be written.
    const ModelNetcdfOptions nc = take_model_netcdf_options(argc, argv, "snowpoint", false);
    const StateFiles state = take_state_options(argc, argv);
    if (info_option(argc, argv, INFO)) return 0;
    const RunOptions options = run_options(argc, argv);
    // After the prompt for the master file: Ctrl-C there ends the program at once.
    const InterruptWatch interrupts;
    snowsuite::PointInput in = snowsuite::read_point_input(options.master, false);
    const snowsuite::PointFiles& f = in.files;
    check_state_files(state, options.master, {f.forcing, f.output, f.param, f.site, f.coef});
    in.settings.warn_only = options.warn_only;
    const auto forcing = snowsuite::point_forcing_file(f.forcing, &in.settings);
    std::optional<snowsuite::PointState> start;
    if (state.restart) start = snowsuite::read_point_state(*state.restart);
    OutputFile out(f.output, !nc.no_text, point_netcdf(nc, in, state));
    out.limit_night_warnings(options.night_warnings);
    snowsuite::PointState end;
    try {
      end = snowsuite::run_point(in.settings, *forcing, start ? &*start : nullptr, out);
    } catch (...) {
      out.report_night_warnings();
      throw;
    }
    out.report_night_warnings();
    // A run that a signal ended has not read its forcing to the end: no state.
    if (state.save && !interruption()) snowsuite::write_point_state(*state.save, end, f.forcing);
    if (interruption())
      end_interrupted("snowpoint", interrupted_at(f, nc.no_text ? *nc.main : f.output, end,
                                                  out.steps()));
    console_line("TOTAL MASS BALANCE ERROR = " + format_real(end.errmbal));
    console_line(out.integration().line());
    return 0;
  });
}
