// snowpoint: the snowpack at one point, from a master file naming its inputs.

#include <string>

#include "forcing_warnings.hpp"
#include "freeformat.hpp"
#include "interrupt.hpp"
#include "program.hpp"
#include "real.hpp"
#include "record_lengths.hpp"
#include "record_writer.hpp"
#include "restart.hpp"
#include "run.hpp"
#include "startup.hpp"

namespace {

// Where a signal stopped the run, for its message.
std::string interrupted_at(const PointFiles& files, const PointState& st, int32_t steps) {
  if (steps == 0) return "before the first step: " + files.output + " is empty";
  const Clock& c = st.clock;
  return "after record " + std::to_string(st.nrecord) + " of " + files.forcing +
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
    const PointInputs in = read_inputs(options.master);
    check_state_files(state, options.master, in.files);
    ListReader forcing(in.files.forcing);
    PointState st = start_run(forcing, in);
    if (state.restart) restart_point(forcing, *state.restart, st);
    const int32_t skipped = st.nrecord;
    // Opened only now: a failure of the start-up leaves no output file behind.
    RecordWriter out(in.files.output, NPOINTSTEP_LINES);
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
      report();  // the impossible values met so far may be why the run stopped
      throw;
    }
    report();
    if (interruption())
      end_interrupted("snowpoint", interrupted_at(in.files, st, st.nrecord - skipped));
    console_line("TOTAL MASS BALANCE ERROR = " + format_real(errmbal));
    return 0;
  });
}
