// snowbasin: the seasonal snowpack of a basin, as one basin-average water
// equivalent whose snow-covered fraction follows a depletion curve. The front
// end of the model library: it reads the files the master file names, runs
// the model and writes each step's records as the step ends.

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "interrupt.hpp"
#include "program.hpp"
#include "real.hpp"
#include "record_lengths.hpp"
#include "record_writer.hpp"
#include "restart.hpp"
#include "snowsuite/model.hpp"
#include "state_file.hpp"

namespace {

void console_line(std::string_view line) {
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
}

// The main output (29 numbers a forcing step) and the detailed output (44
// numbers a sub-step with snow, in three records), created once the start-up
// has passed.
class OutputFiles final : public snowsuite::RecordSink {
 public:
  OutputFiles(std::string main, std::string detail)
      : main_path_(std::move(main)), detail_path_(std::move(detail)) {}
  void run_started() override {
    main_.emplace(main_path_);
    detail_.emplace(detail_path_, NDETAILGROUP_LINES);
  }
  void basin_step(const snowsuite::BasinRecord& r) override {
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
  void basin_substep(const snowsuite::BasinSubRecord& r) override { write(r, 3); }
  void basin_substep_failed(const snowsuite::BasinSubRecord& r, int32_t records) override {
    write(r, records);
  }
  void run_ended() override {
    main_->close();
    detail_->close();
  }
  void console(std::string_view line) override { console_line(line); }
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
  std::optional<RecordWriter> main_, detail_;
  int32_t steps_ = 0;
};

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
                       "[--warn-only] [--restart STATE] [--save-state STATE] [masterfile]",
                       "the seasonal snowpack of a basin: one basin-average water equivalent "
                       "whose snow-covered fraction follows a depletion curve\n"
                       "--warn-only: run on with forcing values that no weather gives (warned of "
                       "at the end) instead of stopping at the first\n"
                       "--save-state STATE writes the state at the end of the run, from which "
                       "--restart STATE continues it."};

}  // namespace

int main(int argc, char* argv[]) {
  return run_program("snowbasin", [&] {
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
    OutputFiles out(in.files.main, in.files.detail);
    const snowsuite::BasinState end =
        snowsuite::run_basin(in.settings, *forcing, start ? &*start : nullptr, out);
    // A run that a signal ended has not read its forcing to the end: no state.
    if (state.save && !interruption())
      snowsuite::write_basin_state(*state.save, end, in.files.forcing);
    if (interruption()) end_interrupted("snowbasin", interrupted_at(in, end, out.steps()));
    std::printf("TOTAL MASS BALANCE ERROR = %s\n", format_real(end.errmbal).c_str());
    return 0;
  });
}
