// snowbasin: the seasonal snowpack of a basin, as one basin-average water
// equivalent whose snow-covered fraction follows a depletion curve.

#include "basin_loop.hpp"
#include "program.hpp"

int main(int argc, char* argv[]) {
  const ProgramInfo info{"snowbasin",
                         "[--warn-only] [--night-warnings N] [--restart STATE] [--save-state "
                         "STATE] [masterfile]",
                         "the seasonal snowpack of a basin: one basin-average water equivalent "
                         "whose snow-covered fraction follows a depletion curve\n"
                         "--warn-only: run on with forcing values that no weather gives (warned of "
                         "at the end) instead of stopping at the first\n"
                         "--night-warnings N: write the night-time shortwave warning for its "
                         "first N occurrences only, and their number at the end\n"
                         "--save-state STATE writes the state at the end of the run, from which "
                         "--restart STATE continues it."};
  return run_program("snowbasin", [&] {
    const StateFiles state = take_state_options(argc, argv);
    if (info_option(argc, argv, info)) return 0;
    return run_basin(run_options(argc, argv), state);
  });
}
