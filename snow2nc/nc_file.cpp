#include "nc_file.hpp"

#include <netcdf.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <type_traits>

#include "errors.hpp"

namespace {

constexpr nc_type REAL_TYPE = std::is_same_v<real, float> ? NC_FLOAT : NC_DOUBLE;

// Deflate level of the reals: level 1 with the byte shuffle takes most of
// what the higher levels take, at a fraction of their time.
constexpr int DEFLATE_LEVEL = 1;

// The library's writer of the build's reals.
[[maybe_unused]] int put_values(int id, int var, const size_t* start, const size_t* count,
                                const float* v) {
  return nc_put_vara_float(id, var, start, count, v);
}
[[maybe_unused]] int put_values(int id, int var, const size_t* start, const size_t* count,
                                const double* v) {
  return nc_put_vara_double(id, var, start, count, v);
}

// Why a file could not be created. The library says "Permission denied" of
// every file it cannot create; a missing folder and a folder in the file's
// place, the usual slips, are told as the file system tells them.
std::string create_failure(const std::string& path, int status) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (fs::is_directory(path, ec)) return std::strerror(EISDIR);
  const fs::path folder = fs::path(path).parent_path();
  if (!folder.empty() && !fs::is_directory(folder, ec))
    return std::strerror(fs::exists(folder, ec) ? ENOTDIR : ENOENT);
  return nc_strerror(status);
}

}  // namespace

NcFile::NcFile(std::string path) : path_(std::move(path)) {
  const int status = nc_create(path_.c_str(), NC_NETCDF4 | NC_CLOBBER, &id_);
  if (status != NC_NOERR)
    throw OutputError(path_, "cannot create the file: " + create_failure(path_, status));
  check(nc_def_dim(id_, "time", NC_UNLIMITED, &time_dim_), "cannot define the time dimension");
}

NcFile::~NcFile() {
  if (id_ >= 0) nc_close(id_);
}

void NcFile::check(int status, const char* what) const {
  if (status != NC_NOERR) throw OutputError(path_, std::string(what) + ": " + nc_strerror(status));
}

void NcFile::global(const char* name, const std::string& value) {
  attribute(NC_GLOBAL, name, value);
}

int NcFile::define_time() {
  int var = -1;
  check(nc_def_var(id_, "time", NC_DOUBLE, 1, &time_dim_, &var), "cannot define time");
  return var;
}

int NcFile::define(const char* name, size_t chunk) {
  int var = -1;
  check(nc_def_var(id_, name, REAL_TYPE, 1, &time_dim_, &var), "cannot define a variable");
  check(nc_def_var_chunking(id_, var, NC_CHUNKED, &chunk), "cannot set the chunks");
  check(nc_def_var_deflate(id_, var, 1, 1, DEFLATE_LEVEL), "cannot set the compression");
  // Every batch fills whole chunks: a cache of one chunk per variable keeps
  // the memory of a long file small (the library's default cache would keep
  // megabytes of every variable).
  check(nc_set_var_chunk_cache(id_, var, chunk * sizeof(real), 1, 1.0f), "cannot set the cache");
  return var;
}

void NcFile::attribute(int var, const char* name, const std::string& value) {
  check(nc_put_att_text(id_, var, name, value.size(), value.c_str()), "cannot write an attribute");
}

void NcFile::end_definitions() { check(nc_enddef(id_), "cannot leave define mode"); }

void NcFile::put_time(int var, size_t start, std::span<const double> values) {
  const size_t count = values.size();
  check(put_values(id_, var, &start, &count, values.data()), "cannot write");
}

void NcFile::put(int var, size_t start, std::span<const real> values) {
  const size_t count = values.size();
  check(put_values(id_, var, &start, &count, values.data()), "cannot write");
}

void NcFile::close() {
  const int id = id_;
  id_ = -1;
  check(nc_close(id), "cannot close the file");
}
