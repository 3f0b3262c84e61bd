// The NetCDF writer of a build without the NetCDF library.

#include "netcdf_output.hpp"

bool netcdf_built_in() { return false; }

std::unique_ptr<RecordFile> open_netcdf(const std::string& path, const NetcdfDescription&) {
  throw std::runtime_error(path +
                           ": NetCDF output is not built in: the NetCDF C library (Debian "
                           "libnetcdf-dev) was not found when this program was built");
}
