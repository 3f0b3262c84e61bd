#include "output_file.hpp"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <random>
#include <system_error>

#include "errors.hpp"

namespace {

std::string reason(int err) { return std::strerror(err); }

}  // namespace

OutputFile::OutputFile(const std::string& path) : path_(path) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::file_status status = fs::status(path, ec);
  if (status.type() == fs::file_type::directory)
    throw OutputError(path, "cannot create: " + reason(EISDIR));
  if (fs::exists(status) && status.type() != fs::file_type::regular) {
    file_ = std::fopen(path.c_str(), "wb");
    if (!file_) throw OutputError(path, "cannot create: " + reason(errno));
  } else {
    // A forcing file reached through a link is replaced where it lies, the
    // link kept, as a shell's redirection would write it.
    if (fs::exists(status) && fs::is_symlink(fs::symlink_status(path, ec)))
      destination_ = fs::canonical(path, ec).string();
    if (destination_.empty()) destination_ = path;
    // A name of its own next to the output ("x" opens only a file not there yet).
    std::random_device random;
    for (int tries = 0; !file_; ++tries) {
      temp_ = destination_ + ".csv2forcing-" + std::to_string(random() % 1000000);
      file_ = std::fopen(temp_.c_str(), "wbx");
      if (!file_ && (errno != EEXIST || tries == 100)) {
        temp_.clear();
        throw OutputError(path, "cannot create: " + reason(errno));
      }
    }
    // The file it replaces keeps its permissions.
    if (fs::exists(status)) fs::permissions(temp_, status.permissions(), ec);
  }
  writer_ = std::make_unique<RecordWriter>(file_, path);
}

OutputFile::~OutputFile() { discard(); }

void OutputFile::discard() {
  writer_.reset();
  if (file_) std::fclose(file_);
  file_ = nullptr;
  if (!temp_.empty()) std::remove(temp_.c_str());
  temp_.clear();
}

void OutputFile::commit() {
  writer_->flush();
  writer_.reset();
  std::FILE* f = file_;
  file_ = nullptr;
  if (std::fclose(f) != 0) throw OutputError(path_, "write failed: " + reason(errno));
  if (temp_.empty()) return;
  if (std::rename(temp_.c_str(), destination_.c_str()) != 0)
    throw OutputError(path_, "cannot replace: " + reason(errno));
  temp_.clear();
}
