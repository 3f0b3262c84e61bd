// snowpoint: the snowpack at one point, from a master file naming its inputs.

#include <memory>
#include <optional>
#include <string>

#include "forcing_warnings.hpp"
#include "freeformat.hpp"
#include "distinct_files.hpp"
#include "interrupt.hpp"
#include "netcdf_options.hpp"
#include "netcdf_output.hpp"
#include "program.hpp"
#include "real.hpp"
#include "record_lengths.hpp"
#include "record_writer.hpp"
#include "restart.hpp"
#include "run.hpp"
#include "startup.hpp"

namespace {

// Where a signal stopped the run, for its message.
// `output`: the text output, or the NetCDF file without it.
std::string interrupted_at(const PointFiles& files, const std::string& output,
                           const PointState& st, int32_t steps) {
  if (steps == 0) return "before the first step: " + output + " is empty";
  const Clock& c = st.clock;
  return "after record " + std::to_string(st.nrecord) + " of " + files.forcing +
         ", the step ending " + std::to_string(c.year) + " " + std::to_string(c.month) + " " +
         std::to_string(c.day) + " " + format_real(c.hour) + ": " + output + " holds the " +
         std::to_string(steps) + " steps up to it, whole";
}

// The run's NetCDF output, when asked for: the station at the site's latitude.
std::unique_ptr<RecordSink> open_point_netcdf(const ModelNetcdfOptions& nc, const std::string& master,
                                              const PointInputs& in, const StateFiles& state) {
  if (!nc.main) return nullptr;
  std::vector<RunFile> inputs = {{"master file", master},
                                 {"forcing file", in.files.forcing},
                                 {"parameter file", in.files.param},
                                 {"site file", in.files.site},
                                 {"coefficient file", in.files.coef}};
  std::vector<RunFile> outputs = {{"NetCDF file", *nc.main}};
  if (!nc.no_text) outputs.push_back({"output file", in.files.output});
  if (state.restart) inputs.push_back({"state file", *state.restart});
  if (state.save) outputs.push_back({"state file", *state.save});
  check_distinct_files("command line", inputs, outputs);
  NetcdfDescription d;
  d.kind = "point";
  d.zone = nc.station.zone;
  d.deflate = nc.station.deflate.value_or(NetcdfDescription::MODEL_DEFLATE);
  d.station = {nc.station.name.value_or(file_stem(in.files.output)), decimal_value(in.lat),
               nc.station.longitude, nc.station.altitude};
  d.history = nc.command;
  d.settings_file = master;
  d.by_the_model = true;
  return open_netcdf(*nc.main, d);
}

const ProgramInfo INFO{
    "snowpoint",
    "[--warn-only] [--restart STATE] [--save-state STATE] [--netcdf FILE [--no-text] "
    "[--station-name NAME] [--longitude DEG] [--altitude M] [--utc-offset H] [--deflate N]] "
    "[masterfile]",
    "Simulates the snowpack at one point from the files the master file "
    "names; without an argument it asks for the master file name.\n"
    "--warn-only: run on with forcing values that no weather gives (warned of at "
    "the end) instead of stopping at the first.\n"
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
    const PointInputs in = read_inputs(options.master);
    check_state_files(state, options.master, in.files);
    ListReader forcing(in.files.forcing);
    PointState st = start_run(forcing, in);
    if (state.restart) restart_point(forcing, *state.restart, st);
    const int32_t skipped = st.nrecord;
    // Opened only now: a failure of the start-up leaves no output file behind.
    const std::unique_ptr<RecordSink> records = open_point_netcdf(nc, options.master, in, state);
    std::optional<RecordWriter> text;
    if (!nc.no_text) text.emplace(in.files.output);
    RunOutput out(text ? &*text : nullptr, records.get(), NPOINTSTEP);
    ImpossibleValues warnings =
        point_forcing_warnings(in.files.forcing, in.irad, st.iqgopt, options.warn_only);
    const auto report = [&] {
      for (const std::string& line : warnings.lines()) console_line(line);
    };
    real errmbal = 0;
    try {
      errmbal = run_point(forcing, out, in, st, warnings);
      out.close();
      // A run that a signal ended has not read its forcing to the end: no state.
      if (state.save && !interruption()) save_point_state(*state.save, in, st);
    } catch (...) {
      out.close_after_fault();  // the steps before the fault stay in the NetCDF file too
      report();  // the impossible values met so far may be why the run stopped
      throw;
    }
    report();
    if (interruption())
      end_interrupted("snowpoint", interrupted_at(in.files, nc.no_text ? *nc.main : in.files.output,
                                                 st, st.nrecord - skipped));
    console_line("TOTAL MASS BALANCE ERROR = " + format_real(errmbal));
    return 0;
  });
}
