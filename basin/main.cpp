// snowbasin: the seasonal snowpack of a basin, as one basin-average water
// equivalent whose snow-covered fraction follows a depletion curve.

#include "basin_loop.hpp"
#include "program.hpp"

int main(int argc, char* argv[]) {
  const ProgramInfo info{"snowbasin", "[--restart STATE] [--save-state STATE] [masterfile]",
                         "the seasonal snowpack of a basin: one basin-average water equivalent "
                         "whose snow-covered fraction follows a depletion curve\n"
                         "--save-state STATE writes the state at the end of the run, from which "
                         "--restart STATE continues it."};
  return run_program("snowbasin", [&] {
    const StateFiles state = take_state_options(argc, argv);
    if (info_option(argc, argv, info)) return 0;
    return run_basin(master_file_name(argc, argv), state);
  });
}
