// snowbasin: the seasonal snowpack of a basin, as one basin-average water
// equivalent whose snow-covered fraction follows a depletion curve.

#include "basin_loop.hpp"
#include "program.hpp"

int main(int argc, char* argv[]) {
  const ProgramInfo info{"snowbasin",
                         "[--warn-only] [--restart STATE] [--save-state STATE] [--netcdf FILE] "
                         "[--netcdf-detail FILE] [--no-text] [--station-name NAME] "
                         "[--longitude DEG] [--altitude M] [--utc-offset H] [--deflate N] [masterfile]",
                         "the seasonal snowpack of a basin: one basin-average water equivalent "
                         "whose snow-covered fraction follows a depletion curve\n"
                         "--warn-only: run on with forcing values that no weather gives (warned of "
                         "at the end) instead of stopping at the first\n"
                         "--save-state STATE writes the state at the end of the run, from which "
                         "--restart STATE continues it.\n"
                         "--netcdf FILE and --netcdf-detail FILE write the main and the detailed "
                         "output as CF NetCDF files too, as snow2nc would; --no-text leaves the "
                         "text outputs out."};
  return run_program("snowbasin", [&] {
    const ModelNetcdfOptions nc = take_model_netcdf_options(argc, argv, "snowbasin", true);
    const StateFiles state = take_state_options(argc, argv);
    if (info_option(argc, argv, info)) return 0;
    return run_basin(run_options(argc, argv), state, nc);
  });
}
