#pragma once
// The NetCDF writer itself, which needs the NetCDF library: snow2nc links it,
// and the models load it (netcdf_loader.cpp) only when a run asks for NetCDF,
// so that a run without it starts without the NetCDF and HDF5 libraries.

#include <memory>
#include <string>

#include "netcdf_output.hpp"

// What open_netcdf() does (see netcdf_output.hpp).
std::unique_ptr<RecordFile> make_netcdf_writer(const std::string& path,
                                               const NetcdfDescription& description);

// The loadable module's one entry: make_netcdf_writer() through a plain name.
extern "C" RecordFile* snow_netcdf_writer(const std::string& path,
                                          const NetcdfDescription& description);
