// The loadable NetCDF writer of the models (see netcdf_loader.cpp).

#include "netcdf_writer.hpp"

extern "C" RecordFile* snow_netcdf_writer(const std::string& path,
                                          const NetcdfDescription& description) {
  return make_netcdf_writer(path, description).release();
}
