// snowbasin: the seasonal snowpack of a basin, as one basin-average water
// equivalent whose snow-covered fraction follows a depletion curve.

#include "basin_loop.hpp"
#include "program.hpp"

int main(int argc, char* argv[]) {
  return run_program("snowbasin", [&] { return run_basin(master_file_name(argc, argv)); });
}
