// open_netcdf() of the models: the writer lives in a module loaded at the
// first NetCDF file a run asks for. Linking the NetCDF library into the
// models themselves would load it, HDF5 and some forty other libraries into
// every run, about 8 ms at each start, more than half of a season's run.

#include <dlfcn.h>

#include <csignal>

#include <filesystem>
#include <string>
#include <system_error>

#include "errors.hpp"
#include "netcdf_writer.hpp"

namespace {

using Entry = RecordFile* (*)(const std::string&, const NetcdfDescription&);

// The module of an installed copy, found from where the program lies (the
// copy may have been moved), else the build tree's.
std::string module_path() {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    const fs::path installed = (self.parent_path() / SNOW_NETCDF_MODULE_FROM_BIN).lexically_normal();
    if (fs::is_regular_file(installed, ec)) return installed.string();
  }
  return SNOW_NETCDF_MODULE_BUILT;
}

Entry writer_entry() {
  static Entry entry = nullptr;
  if (entry) return entry;
  const std::string path = module_path();
  // Never unloaded: the libraries under it keep their state to the end.
  void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!module) throw OutputError(path, std::string("cannot load the NetCDF writer: ") + dlerror());
  entry = reinterpret_cast<Entry>(dlsym(module, "snow_netcdf_writer"));
  if (!entry) throw OutputError(path, std::string("no NetCDF writer in it: ") + dlerror());
  return entry;
}

}  // namespace

bool netcdf_built_in() { return true; }

std::unique_ptr<RecordFile> open_netcdf(const std::string& path,
                                        const NetcdfDescription& description) {
  // A file-size limit is a write error to report, as a full disk is, so that
  // the file under its temporary name is removed; by default SIGXFSZ would
  // kill the run and leave it.
  std::signal(SIGXFSZ, SIG_IGN);
  return std::unique_ptr<RecordFile>(writer_entry()(path, description));
}
