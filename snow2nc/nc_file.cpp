#include "nc_file.hpp"

#include <fcntl.h>
#include <netcdf.h>
#ifdef SNOW_HDF5_NO_ATEXIT
#include <H5public.h>
#endif
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <type_traits>
#include <vector>

#include "errors.hpp"

namespace {

namespace fs = std::filesystem;

constexpr nc_type REAL_TYPE = std::is_same_v<real, float> ? NC_FLOAT : NC_DOUBLE;

// The library's writer of the build's reals.
[[maybe_unused]] int put_values(int id, int var, const size_t* start, const size_t* count,
                                const float* v) {
  return nc_put_vara_float(id, var, start, count, v);
}
[[maybe_unused]] int put_values(int id, int var, const size_t* start, const size_t* count,
                                const double* v) {
  return nc_put_vara_double(id, var, start, count, v);
}

[[noreturn]] void cannot_create(const std::string& path, int err) {
  throw OutputError(path, std::string("cannot create the file: ") + std::strerror(err));
}

// The file the target names: a symbolic link is followed (its own name stays
// a link to the new file). A folder, a device or a named pipe is refused.
std::string target_file(const std::string& path) {
  std::error_code ec;
  const fs::file_status link = fs::symlink_status(path, ec);
  if (ec || !fs::exists(link)) return path;
  const fs::path target =
      fs::is_symlink(link) ? fs::weakly_canonical(fs::path(path), ec) : fs::path(path);
  if (ec) return path;
  const fs::file_status st = fs::status(target, ec);
  if (ec || !fs::exists(st)) return target.string();
  if (fs::is_directory(st)) cannot_create(path, EISDIR);
  if (!fs::is_regular_file(st))
    throw OutputError(path, "cannot create the file: it exists and is no regular file (a device "
                            "or a named pipe): a NetCDF file goes to a file");
  return target.string();
}

// The permissions of a new file: those of the file it replaces, else the
// usual ones less the process's umask.
mode_t new_file_mode(const std::string& target) {
  struct stat st {};
  if (::stat(target.c_str(), &st) == 0) return st.st_mode & 07777;
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

// A new empty file of a unique name beside the target; its name.
std::string temporary_beside(const std::string& path, const std::string& target) {
  const fs::path t(target);
  const fs::path folder = t.parent_path();
  if (!folder.empty()) {
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) cannot_create(path, fs::exists(folder, ec) ? ENOTDIR : ENOENT);
  }
  std::string hidden = t.filename().string();
  hidden.insert(hidden.begin(), '.');
  hidden += ".XXXXXX";
  const std::string name = (folder / hidden).string();
  std::vector<char> buf(name.begin(), name.end());
  buf.push_back('\0');
  const int fd = ::mkstemp(buf.data());
  if (fd < 0) cannot_create(path, errno);
  ::fchmod(fd, new_file_mode(target));
  ::close(fd);
  return buf.data();
}

// A file the library could not write out (a full disk) stays open inside
// HDF5, whose clean-up at the process's exit then crashes on it (SIGSEGV in
// H5F__close_cb): the clean-up is left out. Every file is closed explicitly
// before the exit, so that it has nothing to do.
void without_hdf5_exit_cleanup() {
#ifdef SNOW_HDF5_NO_ATEXIT
  static const bool once = (H5dont_atexit(), true);
  (void)once;
#endif
}

}  // namespace

NcFile::NcFile(std::string path) : path_(std::move(path)) {
  without_hdf5_exit_cleanup();
  target_ = target_file(path_);
  temp_ = temporary_beside(path_, target_);
  const int status = nc_create(temp_.c_str(), NC_NETCDF4 | NC_CLOBBER, &id_);
  if (status != NC_NOERR) {
    id_ = -1;
    discard();
    throw OutputError(path_, std::string("cannot create the file: ") + nc_strerror(status));
  }
  // Every value is written: the library's filling of each chunk first is time lost.
  int old_mode = 0;
  check(nc_set_fill(id_, NC_NOFILL, &old_mode), "cannot set the fill mode");
  check(nc_def_dim(id_, "time", NC_UNLIMITED, &time_dim_), "cannot define the time dimension");
}

NcFile::~NcFile() { discard(); }

void NcFile::discard() noexcept {
  // A file the library failed to write is left to it unclosed: its close
  // would write again and, failing, crash inside HDF5 (SIGSEGV in
  // H5G_rootof); the process loses one open file, and the name is removed.
  if (id_ >= 0 && !broken_) nc_abort(id_);
  id_ = -1;
  if (!temp_.empty()) std::remove(temp_.c_str());
  temp_.clear();
}

void NcFile::check(int status, const char* what) const {
  if (status == NC_NOERR) return;
  broken_ = true;
  // The library tells a failed write as "HDF error"; the system's reason
  // (a full disk, a file-size limit) is what the user needs.
  const int err = errno;
  std::string reason = nc_strerror(status);
  if (status == NC_EHDFERR && (err == ENOSPC || err == EFBIG || err == EDQUOT || err == EIO))
    reason = std::strerror(err);
  throw OutputError(path_, std::string(what) + ": " + reason);
}

void NcFile::global(const char* name, const std::string& value) {
  attribute(NC_GLOBAL, name, value);
}

void NcFile::global(const char* name, double value) { attribute(NC_GLOBAL, name, value); }

int NcFile::define_time(size_t chunk, int deflate) {
  int var = -1;
  check(nc_def_var(id_, "time", NC_INT64, 1, &time_dim_, &var), "cannot define time");
  check(nc_def_var_chunking(id_, var, NC_CHUNKED, &chunk), "cannot set the chunks");
  if (deflate > 0)
    check(nc_def_var_deflate(id_, var, 1, 1, deflate), "cannot set the compression");
  check(nc_set_var_chunk_cache(id_, var, chunk * sizeof(int64_t), 1, 1.0f),
        "cannot set the cache");
  return var;
}

int NcFile::define(const char* name, size_t chunk, int deflate) {
  int var = -1;
  check(nc_def_var(id_, name, REAL_TYPE, 1, &time_dim_, &var), "cannot define a variable");
  check(nc_def_var_chunking(id_, var, NC_CHUNKED, &chunk), "cannot set the chunks");
  if (deflate > 0)
    check(nc_def_var_deflate(id_, var, 1, 1, deflate), "cannot set the compression");
  // Every batch fills whole chunks: a cache of one chunk per variable keeps
  // the memory of a long file small (the library's default cache would keep
  // megabytes of every variable).
  check(nc_set_var_chunk_cache(id_, var, chunk * sizeof(real), 1, 1.0f), "cannot set the cache");
  return var;
}

int NcFile::define_scalar(const char* name) {
  int var = -1;
  check(nc_def_var(id_, name, NC_DOUBLE, 0, nullptr, &var), "cannot define a variable");
  return var;
}

int NcFile::define_text(const char* name) {
  int var = -1;
  check(nc_def_var(id_, name, NC_STRING, 0, nullptr, &var), "cannot define a variable");
  return var;
}

void NcFile::attribute(int var, const char* name, const std::string& value) {
  check(nc_put_att_text(id_, var, name, value.size(), value.c_str()), "cannot write an attribute");
}

void NcFile::attribute(int var, const char* name, double value) {
  check(nc_put_att_double(id_, var, name, NC_DOUBLE, 1, &value), "cannot write an attribute");
}

void NcFile::end_definitions() { check(nc_enddef(id_), "cannot leave define mode"); }

void NcFile::redefine() { check(nc_redef(id_), "cannot enter define mode"); }

void NcFile::put_time(int var, size_t start, std::span<const int64_t> values) {
  const size_t count = values.size();
  errno = 0;
  static_assert(sizeof(long long) == sizeof(int64_t));
  check(nc_put_vara_longlong(id_, var, &start, &count,
                             reinterpret_cast<const long long*>(values.data())),
        "cannot write");
}

void NcFile::put(int var, size_t start, std::span<const real> values) {
  const size_t count = values.size();
  errno = 0;
  check(put_values(id_, var, &start, &count, values.data()), "cannot write");
}

void NcFile::put_scalar(int var, double value) {
  check(nc_put_var_double(id_, var, &value), "cannot write");
}

void NcFile::put_text(int var, const std::string& value) {
  const char* text = value.c_str();
  check(nc_put_var_string(id_, var, &text), "cannot write");
}

void NcFile::close() {
  const int id = id_;
  id_ = -1;
  errno = 0;
  const int status = nc_close(id);
  if (status != NC_NOERR) {
    const int err = errno;
    discard();  // id_ is already -1: the failed close is not repeated
    errno = err;
    check(status, "cannot write the file");
  }
  if (std::rename(temp_.c_str(), target_.c_str()) != 0) {
    const int err = errno;
    discard();
    throw OutputError(path_, std::string("cannot put the file in place: ") + std::strerror(err));
  }
  temp_.clear();
}
