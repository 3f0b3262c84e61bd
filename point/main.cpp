// snowpoint: the snowpack at one point, from a master file naming its inputs.
// The front end of the model library: it reads the files the master file
// names, runs the model and writes each step's record as the step ends.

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

// The output file, created once the start-up has passed: 36 numbers a step,
// in three records (the inputs, the core's detailed record, the mass balance
// error).
class OutputFile final : public snowsuite::RecordSink {
 public:
  explicit OutputFile(std::string path) : path_(std::move(path)) {}
  void run_started() override { out_.emplace(path_, NPOINTSTEP_LINES); }
  void point_step(const snowsuite::PointRecord& r) override {
    write(r, 3);
    ++steps_;
  }
  void point_step_failed(const snowsuite::PointRecord& r, int32_t records) override {
    write(r, records);
  }
  void run_ended() override { out_->close(); }
  void console(std::string_view line) override { console_line(line); }
  // A signal ends the run between two steps (see interrupt.hpp).
  bool stop_requested() override { return interruption(); }
  int32_t steps() const { return steps_; }

 private:
  // The first `records` of the step's three records.
  void write(const snowsuite::PointRecord& r, int32_t records) {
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
  std::optional<RecordWriter> out_;
  int32_t steps_ = 0;
};

// Where a signal stopped the run, for its message.
std::string interrupted_at(const snowsuite::PointFiles& files, const snowsuite::PointState& st,
                           int32_t steps) {
  if (steps == 0) return "before the first step: " + files.output + " is empty";
  const snowsuite::Clock& c = st.clock;
  return "after record " + std::to_string(st.records) + " of " + files.forcing +
         ", the step ending " + std::to_string(c.year) + " " + std::to_string(c.month) + " " +
         std::to_string(c.day) + " " + format_real(c.hour) + ": " + files.output + " holds the " +
         std::to_string(steps) + " steps up to it, whole";
}

const ProgramInfo INFO{
    "snowpoint", "[--warn-only] [--restart STATE] [--save-state STATE] [masterfile]",
    "Simulates the snowpack at one point from the files the master file "
    "names; without an argument it asks for the master file name.\n"
    "--warn-only: run on with forcing values that no weather gives (warned of at "
    "the end) instead of stopping at the first.\n"
    "--save-state STATE writes the state at the end of the run, from which "
    "--restart STATE continues it."};
}  // namespace

int main(int argc, char* argv[]) {
  return run_program("snowpoint", [&] {
    // Inside run_program, which fails the run when standard output cannot be written.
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
    OutputFile out(f.output);
    const snowsuite::PointState end =
        snowsuite::run_point(in.settings, *forcing, start ? &*start : nullptr, out);
    // A run that a signal ended has not read its forcing to the end: no state.
    if (state.save && !interruption()) snowsuite::write_point_state(*state.save, end, f.forcing);
    if (interruption()) end_interrupted("snowpoint", interrupted_at(f, end, out.steps()));
    console_line("TOTAL MASS BALANCE ERROR = " + format_real(end.errmbal));
    return 0;
  });
}
