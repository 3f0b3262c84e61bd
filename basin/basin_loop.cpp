#include "basin_loop.hpp"

#include <array>
#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>
#include <span>

#include "basin_sink.hpp"
#include "calendar.hpp"
#include "compensated_sum.hpp"
#include "distinct_files.hpp"
#include "errors.hpp"
#include "forcing_checks.hpp"
#include "interrupt.hpp"
#include "netcdf_output.hpp"
#include "real.hpp"
#include "record_lengths.hpp"
#include "record_writer.hpp"
#include "run_output.hpp"
#include "restart.hpp"
#include "snowtov.hpp"
#include "startup.hpp"

namespace {

void write_main_record(RunOutput& out, const BasinInputs& in, const BasinStep& step,
                       const MassBalance& mb, std::span<const real> bforcing) {
  out.put(in.year);
  out.put(in.month);
  out.put(in.day);
  out.put(in.hour);
  out.put(step.surfacewaterinput);
  out.put(step.snowevaporation);
  out.put(step.areafractionsnow);
  out.put(mb.cump.sum);
  out.put(mb.cume.sum);
  out.put(mb.cummr.sum);
  out.put(mb.errmbal);
  out.put(std::span<const real>(in.statev).first(NBASINSTATE));
  out.put(bforcing);
  out.end_record();
}

// Where a signal stopped the run, for its message.
std::string interrupted_at(const BasinInputs& in, int32_t skipped) {
  const int32_t steps = in.records - skipped;
  if (steps == 0) return "before the first step: the output files are empty";
  if (in.biflag[BI_OUTPUT] != 1)
    return "after record " + std::to_string(in.records) + " of " + in.forcing_file + ", " +
           std::to_string(steps) + " steps into the run (the output switch writes no records)";
  return "after record " + std::to_string(in.records) + " of " + in.forcing_file +
         ", the step ending " + std::to_string(in.year) + " " + std::to_string(in.month) + " " +
         std::to_string(in.day) + " " + format_real(in.hour) + ": the output files hold the " +
         std::to_string(steps) + " steps up to it, whole";
}

}  // namespace

int32_t pack_date(int32_t year, int32_t month, int32_t day) {
  return year * 10000 + month * 100 + day;
}

int32_t pack_time(real hour) {
  const int32_t hh = static_cast<int32_t>(hour);
  const int32_t mm = static_cast<int32_t>((hour - hh) * 60);
  const int32_t ss = static_cast<int32_t>(hour * 3600 - hh * 3600 - mm * 60);
  return hh * 10000 + mm * 100 + ss;
}

real dew_point(real ta, real rh) {
  return real(237.3) / (1 / (std::log(rh) / real(17.27) + ta / (ta + real(237.3))) - 1);
}

namespace {

// The records from the first after the skipped ones to the end of the
// forcing file: one main record each, the run totals carried on in `mb`.
void run_records(BasinInputs& in, MassBalance& mb, RunOutput& mainout, ChannelSink& sink,
                 ForcingChecks& checks) {
  std::array<real, 8> rec{};
  const std::span<real> values = std::span(rec).first(in.nvalues);
  std::array<real, NBFORCING> bforcing{};
  ListReader& forcing = *in.forcing;
  // A signal ends the run between two forcing records (see interrupt.hpp).
  while (!interruption() &&
         read_record(forcing, values, in.records + 1) == ListReader::Status::Done) {
    checks.check(++in.records, forcing.line(), values);
    in.biflag[BI_DATE] = pack_date(in.year, in.month, in.day);
    in.biflag[BI_TIME] = pack_time(in.hour);
    bforcing[BF_TA] = rec[REC_TA];
    bforcing[BF_P] = rec[REC_P];
    bforcing[BF_WS] = rec[REC_WS];
    bforcing[BF_TD] = dew_point(rec[REC_TA], rec[REC_RH]);
    bforcing[BF_DTR] = rec[REC_DTR];
    bforcing[BF_QSIOBS] = rec[REC_QSIOBS];
    bforcing[BF_QNETOB] = rec[REC_QNETOB];

    BasinStep step;
    try {
      step = SNOWTOV(in.bsitev, in.statev, in.param, in.dc, in.biflag, in.dtbar, bforcing,
                     in.tsprevday, in.taveprevday, in.dt, in.nstepday, sink);
    } catch (const NonFiniteState& e) {  // the outputs keep every step before this one
      int32_t year = in.year, month = in.month, day = in.day;
      real hour = in.hour;
      UPDATETIME(year, month, day, hour, in.dt);  // the end of the step, as the records are stamped
      throw StepError(in.forcing_file, forcing.line(), in.records, year, month, day, hour,
                      e.what());
    }
    UPDATETIME(in.year, in.month, in.day, in.hour, in.dt);

    mb.cump.add(step.precipitation);
    mb.cume.add(step.snowevaporation * in.dt);
    mb.cummr.add(step.surfacewaterinput * in.dt);
    mb.errmbal = static_cast<real>(static_cast<double>(mb.w0) + mb.cump.sum - mb.cummr.sum -
                                   mb.cume.sum - in.statev[SWE]);
    if (in.biflag[BI_OUTPUT] == 1) write_main_record(mainout, in, step, mb, bforcing);
  }
}

// The NetCDF files asked for, each null when not: the main output's and the
// detailed output's. The station lies at the basin's latitude, longitude and
// mean elevation unless the command line says otherwise.
std::pair<std::unique_ptr<RecordSink>, std::unique_ptr<RecordSink>> open_basin_netcdf(
    const ModelNetcdfOptions& nc, const std::string& master, const BasinInputs& in,
    const StateFiles& state) {
  std::vector<RunFile> outputs;
  if (!nc.no_text)
    outputs = {{"main output file", in.main_file}, {"detailed output file", in.detail_file}};
  if (nc.main) outputs.push_back({"NetCDF file", *nc.main});
  if (nc.detail) outputs.push_back({"detailed NetCDF file", *nc.detail});
  std::vector<RunFile> inputs = {{"master file", master},
                                 {"forcing file", in.forcing_file},
                                 {"parameter file", in.param_file},
                                 {"site file", in.site_file},
                                 {"coefficient file", in.coeff_file},
                                 {"depletion-curve file", in.curve_file}};
  if (state.restart) inputs.push_back({"state file", *state.restart});
  if (state.save) outputs.push_back({"state file", *state.save});
  if (nc.main || nc.detail) check_distinct_files("command line", inputs, outputs);
  NetcdfDescription d;
  d.zone = nc.station.zone;
  d.deflate = nc.station.deflate.value_or(NetcdfDescription::MODEL_DEFLATE);
  d.station = {nc.station.name.value_or(file_stem(in.main_file)),
               decimal_value(in.bsitev[BS_LAT]),
               nc.station.longitude.value_or(decimal_value(in.bsitev[BS_LON])),
               nc.station.altitude.value_or(decimal_value(in.bsitev[BS_ELEV]))};
  d.history = nc.command;
  d.settings_file = master;
  d.by_the_model = true;
  std::pair<std::unique_ptr<RecordSink>, std::unique_ptr<RecordSink>> files;
  if (nc.main) {
    d.kind = "basin";
    files.first = open_netcdf(*nc.main, d);
  }
  if (nc.detail) {
    d.kind = "basinfull";
    files.second = open_netcdf(*nc.detail, d);
  }
  return files;
}

}  // namespace

int run_basin(const RunOptions& options, const StateFiles& state, const ModelNetcdfOptions& nc) {
  const InterruptWatch interrupts;
  BasinInputs in = start_up(options.master);
  check_state_files(state, options.master, in);
  MassBalance mb;
  mb.w0 = in.statev[SWE];
  if (state.restart) restart_basin(in, mb, *state.restart);
  const int32_t skipped = in.records;
  const auto [main_nc, detail_nc] = open_basin_netcdf(nc, options.master, in, state);
  std::optional<RecordWriter> main_text, detail_text;
  if (!nc.no_text) {
    main_text.emplace(in.main_file);
    detail_text.emplace(in.detail_file);
  }
  RunOutput mainout(main_text ? &*main_text : nullptr, main_nc.get(), NMAIN);
  RunOutput detail(detail_text ? &*detail_text : nullptr, detail_nc.get(), NDETAILGROUP);
  ChannelSink sink(detail);
  ForcingChecks checks(in.forcing_file, in.biflag, options.warn_only);

  try {
    run_records(in, mb, mainout, sink, checks);
    mainout.close();
    detail.close();
    // A run that a signal ended has not read its forcing to the end: no state.
    if (state.save && !interruption()) save_basin_state(*state.save, in, mb);
  } catch (...) {
    // The steps before the fault stay in the NetCDF files too.
    mainout.close_after_fault();
    detail.close_after_fault();
    // The impossible values met before the run stopped may be what stopped it.
    checks.report(sink);
    throw;
  }
  checks.report(sink);
  if (interruption()) end_interrupted("snowbasin", interrupted_at(in, skipped));
  std::printf("TOTAL MASS BALANCE ERROR = %s\n", format_real(mb.errmbal).c_str());
  return 0;
}
