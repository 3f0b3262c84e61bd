#include "record_writer.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "errors.hpp"

namespace {
// The text written at a time: large enough that the writes cost little, small
// enough to stay in the processor's cache while it is filled.
constexpr size_t BUFFER_BYTES = 64 * 1024;

std::string write_failed() { return std::string("write failed: ") + std::strerror(errno); }
}  // namespace

RecordWriter::RecordWriter(const std::string& path, int32_t lines_per_record)
    : owns_(true), name_(path), text_(BUFFER_BYTES), lines_per_record_(lines_per_record) {
  file_ = std::fopen(path.c_str(), "wb");
  if (!file_) throw OutputError(path, std::string("cannot create: ") + std::strerror(errno));
  // The writer buffers whole blocks itself; the stream's own buffer would only
  // copy them once more.
  std::setvbuf(file_, nullptr, _IONBF, 0);
  p_ = text_.data();
  end_ = p_ + text_.size();
}

RecordWriter::RecordWriter(std::FILE* stream, std::string name)
    : file_(stream), name_(std::move(name)), text_(BUFFER_BYTES) {
  p_ = text_.data();
  end_ = p_ + text_.size();
}

RecordWriter::~RecordWriter() {
  try {
    if (file_) close();
  } catch (...) {
    // A destructor must not throw: the run is already ending with an error,
    // or its caller did not ask.
  }
}

void RecordWriter::fail(std::string error) {
  error_ = std::move(error);
  throw OutputError(name_, error_);
}

void RecordWriter::drain() {
  if (!file_) throw std::logic_error(name_ + ": written after its close");
  const size_t n = p_ - text_.data();
  p_ = text_.data();
  char* const whole = whole_;
  whole_ = nullptr;
  if (!error_.empty()) throw OutputError(name_, error_);
  // A shared stream is flushed block by block, so that a full disk shows at the
  // block that met it (an owned file has no buffer of its own).
  const size_t done = n > 0 ? std::fwrite(text_.data(), 1, n, file_) : 0;
  if (done != n || (!owns_ && std::fflush(file_) != 0)) {
    const std::string error = write_failed();  // before the cut can change errno
    keep_whole_records(done);
    fail(error);
  }
  if (whole) file_whole_ = written_ + (whole - text_.data());
  written_ += static_cast<int64_t>(n);
  lines_at_start_ = lines_;
}

void RecordWriter::keep_whole_records(size_t done) {
  if (!owns_) return;
  // The end of the last whole record among the characters that went out:
  // in this buffer, counting its lines, or else before it.
  int64_t cut = file_whole_;
  int32_t lines = lines_at_start_;
  for (size_t i = 0; i < done; ++i)
    if (text_[i] == '\n' && ++lines == lines_per_record_) {
      lines = 0;
      cut = written_ + static_cast<int64_t>(i) + 1;
    }
  // A device or a pipe cannot be cut (ftruncate fails); its error is
  // reported all the same.
  [[maybe_unused]] const int cut_failed = ftruncate(fileno(file_), cut);
}

void RecordWriter::flush() {
  if (!file_) return;
  drain();
  if (std::fflush(file_) != 0) fail(write_failed());
}

void RecordWriter::close() {
  if (!file_) return;
  std::FILE* const f = file_;
  try {
    flush();
  } catch (...) {
    file_ = nullptr;
    if (owns_) std::fclose(f);
    throw;
  }
  file_ = nullptr;
  if (owns_ && std::fclose(f) != 0) throw OutputError(name_, write_failed());
}
