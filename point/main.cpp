// snowpoint: the snowpack at one point, from a master file naming its inputs.

#include <string>

#include "forcing_warnings.hpp"
#include "freeformat.hpp"
#include "program.hpp"
#include "real.hpp"
#include "record_writer.hpp"
#include "restart.hpp"
#include "run.hpp"
#include "startup.hpp"

namespace {
const ProgramInfo INFO{"snowpoint", "[--restart STATE] [--save-state STATE] [masterfile]",
                       "Simulates the snowpack at one point from the files the master file "
                       "names; without an argument it asks for the master file name.\n"
                       "--save-state STATE writes the state at the end of the run, from which "
                       "--restart STATE continues it."};
}  // namespace

int main(int argc, char* argv[]) {
  return run_program("snowpoint", [&] {
    // Inside run_program, which fails the run when standard output cannot be written.
    const StateFiles state = take_state_options(argc, argv);
    if (info_option(argc, argv, INFO)) return 0;
    const PointInputs in = read_inputs(master_file_name(argc, argv));
    check_state_files(state, in.files);
    ListReader forcing(in.files.forcing);
    PointState st = start_run(forcing, in);
    if (state.restart) restart_point(forcing, *state.restart, st);
    // Opened only now: a failure of the start-up leaves no output file behind.
    RecordWriter out(in.files.output);
    ImpossibleValues warnings = point_forcing_warnings(in.files.forcing, in.irad);
    const auto report = [&] {
      for (const std::string& line : warnings.lines()) console_line(line);
    };
    real errmbal = 0;
    try {
      errmbal = run_point(forcing, out, in, st, warnings);
      out.close();
      if (state.save) save_point_state(*state.save, in, st);
    } catch (...) {
      report();  // the impossible values met so far may be why the run stopped
      throw;
    }
    report();
    console_line("TOTAL MASS BALANCE ERROR = " + format_real(errmbal));
    return 0;
  });
}
