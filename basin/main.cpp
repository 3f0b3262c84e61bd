// snowbasin: the seasonal snowpack of a basin, as one basin-average water
// equivalent whose snow-covered fraction follows a depletion curve. The front
// end of the model library: it reads the files the master file names, runs
// the model and writes each step's records as the step ends.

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

// The main output (29 numbers a forcing step) and the detailed output (44
// numbers a sub-step with snow, in three records), created once the start-up
// has passed; the NetCDF files of --netcdf and --netcdf-detail, and with
// --no-text those alone.
class OutputFiles final : public ConsoleSink {
 public:
  OutputFiles(std::string main, std::string detail, bool text, RunNetcdf main_nc,
              RunNetcdf detail_nc)
      : main_path_(std::move(main)),
        detail_path_(std::move(detail)),
        text_(text),
        main_nc_(std::move(main_nc)),
        detail_nc_(std::move(detail_nc)) {}
  void run_started() override {
    main_nc_.open();
    detail_nc_.open();
    if (!text_) return;
    main_.emplace(main_path_);
    detail_.emplace(detail_path_, NDETAILGROUP_LINES);
  }
  void basin_step(const snowsuite::BasinRecord& r) override {
    main_nc_.record(r);
    if (!main_) return;
    RecordWriter& out = *main_;
    out.put(r.year);
    out.put(r.month);
    out.put(r.day);
    out.put(r.hour);
    out.put(r.step);
    out.put(r.state);
    out.put(r.forcing);
    out.end_record();
  }
  void basin_substep(const snowsuite::BasinSubRecord& r) override {
    write(r, 3);
    detail_nc_.record(r);
  }
  void basin_substep_failed(const snowsuite::BasinSubRecord& r, int32_t records) override {
    write(r, records);
  }
  void run_ended() override {
    if (main_) main_->close();
    if (detail_) detail_->close();
    main_nc_.close();
    detail_nc_.close();
  }
  // A signal ends the run between two forcing records (see interrupt.hpp).
  bool stop_requested() override {
    if (interruption()) return true;
    ++steps_;  // a step follows, unless the forcing ends
    return false;
  }
  // The steps run, once a signal has ended the run.
  int32_t steps() const { return steps_; }

 private:
  // The first `records` of the sub-step's three records.
  void write(const snowsuite::BasinSubRecord& r, int32_t records) {
    if (!detail_) return;
    RecordWriter& out = *detail_;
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
    out.put(r.basin);
    out.end_record();
  }
  std::string main_path_, detail_path_;
  bool text_;
  std::optional<RecordWriter> main_, detail_;
  RunNetcdf main_nc_, detail_nc_;
  int32_t steps_ = 0;
};

// The NetCDF files asked for: the main output's and the detailed output's.
// The station lies at the basin's latitude, longitude and mean elevation
// unless the command line says otherwise.
std::pair<RunNetcdf, RunNetcdf> basin_netcdf(const ModelNetcdfOptions& nc,
                                             const snowsuite::BasinInput& in,
                                             const StateFiles& state) {
  if (!nc.main && !nc.detail) return {};
  const snowsuite::BasinFiles& f = in.files;
  std::vector<RunFile> inputs = {{"master file", f.master},         {"forcing file", f.forcing},
                                 {"parameter file", f.param},       {"site file", f.site},
                                 {"coefficient file", f.coef},      {"depletion-curve file", f.curve}};
  std::vector<RunFile> outputs;
  if (!nc.no_text)
    outputs = {{"main output file", f.main}, {"detailed output file", f.detail}};
  if (nc.main) outputs.push_back({"NetCDF file", *nc.main});
  if (nc.detail) outputs.push_back({"detailed NetCDF file", *nc.detail});
  if (state.restart) inputs.push_back({"state file", *state.restart});
  if (state.save) outputs.push_back({"state file", *state.save});
  check_distinct_files("command line", inputs, outputs);
  const auto& site = in.settings.site;  // fc elev lat lon lon_ref ...
  NetcdfDescription d;
  d.zone = nc.station.zone;
  d.deflate = nc.station.deflate.value_or(NetcdfDescription::MODEL_DEFLATE);
  d.station = {nc.station.name.value_or(file_stem(f.main)), decimal_value(site[2]),
               nc.station.longitude.value_or(decimal_value(site[3])),
               nc.station.altitude.value_or(decimal_value(site[1]))};
  d.history = nc.command;
  d.settings_file = f.master;
  d.by_the_model = true;
  std::pair<RunNetcdf, RunNetcdf> files;
  if (nc.main) {
    d.kind = "basin";
    files.first = RunNetcdf(*nc.main, d);
  }
  if (nc.detail) {
    d.kind = "basinfull";
    files.second = RunNetcdf(*nc.detail, d);
  }
  return files;
}

// Where a signal stopped the run, for its message.
std::string interrupted_at(const snowsuite::BasinInput& in, const snowsuite::BasinState& st,
                           int32_t steps) {
  if (steps == 0) return "before the first step: the output files are empty";
  if (in.settings.output != 1)
    return "after record " + std::to_string(st.records) + " of " + in.files.forcing + ", " +
           std::to_string(steps) + " steps into the run (the output switch writes no records)";
  const snowsuite::Clock& c = st.clock;
  return "after record " + std::to_string(st.records) + " of " + in.files.forcing +
         ", the step ending " + std::to_string(c.year) + " " + std::to_string(c.month) + " " +
         std::to_string(c.day) + " " + format_real(c.hour) + ": the output files hold the " +
         std::to_string(steps) + " steps up to it, whole";
}

const ProgramInfo INFO{"snowbasin",
                       "[--warn-only] [--night-warnings N] [--restart STATE] [--save-state "
                       "STATE] [--netcdf FILE] [--netcdf-detail FILE] [--no-text] "
                       "[--station-name NAME] [--longitude DEG] [--altitude M] [--utc-offset H] "
                       "[--deflate N] [masterfile]",
                       "the seasonal snowpack of a basin: one basin-average water equivalent "
                       "whose snow-covered fraction follows a depletion curve\n"
                       "--warn-only: run on with forcing values that no weather gives (warned of "
                       "at the end) instead of stopping at the first\n"
                       "--night-warnings N: write the night-time shortwave warning for its "
                       "first N occurrences only, and their number at the end\n"
                       "--save-state STATE writes the state at the end of the run, from which "
                       "--restart STATE continues it.\n"
                       "--netcdf FILE and --netcdf-detail FILE write the main and the detailed "
                       "output as CF NetCDF files too, as snow2nc would; --no-text leaves the "
                       "text outputs out."};

}  // namespace

int main(int argc, char* argv[]) {
  return run_program("snowbasin", [&] {
    const ModelNetcdfOptions nc = take_model_netcdf_options(argc, argv, "snowbasin", true);
    const StateFiles state = take_state_options(argc, argv);
    if (info_option(argc, argv, INFO)) return 0;
    const RunOptions options = run_options(argc, argv);
    const InterruptWatch interrupts;
    snowsuite::BasinInput in = snowsuite::read_basin_input(options.master, false);
    check_state_files(state, in.files);
    in.settings.warn_only = options.warn_only;
    for (const std::string& line : in.notes) console_line(line);
    const auto forcing = snowsuite::basin_forcing_file(in.files.forcing, &in.settings);
    std::optional<snowsuite::BasinState> start;
    if (state.restart) start = snowsuite::read_basin_state(*state.restart);
    auto [main_nc, detail_nc] = basin_netcdf(nc, in, state);
    OutputFiles out(in.files.main, in.files.detail, !nc.no_text, std::move(main_nc),
                    std::move(detail_nc));
    out.limit_night_warnings(options.night_warnings);
    snowsuite::BasinState end;
    try {
      end = snowsuite::run_basin(in.settings, *forcing, start ? &*start : nullptr, out);
    } catch (...) {
      out.report_night_warnings();
      throw;
    }
    out.report_night_warnings();
    // A run that a signal ended has not read its forcing to the end: no state.
    if (state.save && !interruption())
      snowsuite::write_basin_state(*state.save, end, in.files.forcing);
    if (interruption()) end_interrupted("snowbasin", interrupted_at(in, end, out.steps()));
    std::printf("TOTAL MASS BALANCE ERROR = %s\n", format_real(end.errmbal).c_str());
    console_line(out.integration().line());
    return 0;
  });
}
