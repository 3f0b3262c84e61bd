#include "record_writer.hpp"

#include <cerrno>
#include <charconv>
#include <cstring>

#include "errors.hpp"

namespace {
constexpr size_t BUFFER_SIZE = 1 << 16;
constexpr size_t LONGEST_VALUE = 32;  // a separator and the longest float or integer text
}  // namespace

RecordWriter::RecordWriter(const std::string& path) : name_(path), buf_(BUFFER_SIZE) {
  file_ = std::fopen(path.c_str(), "wb");
  if (!file_) throw OutputError(path, std::string("cannot create: ") + std::strerror(errno));
  owns_ = true;
}

RecordWriter::RecordWriter(std::FILE* stream, std::string name)
    : file_(stream), name_(std::move(name)), buf_(BUFFER_SIZE) {}

RecordWriter::~RecordWriter() {
  try {
    flush();
  } catch (...) {
    // A destructor must not throw; a caller that needs to know calls flush().
  }
  if (owns_) std::fclose(file_);
}

// Room for one more value; the buffer goes out when it is nearly full.
void RecordWriter::separate() {
  if (buf_.size() - used_ < LONGEST_VALUE) flush();
  if (!first_in_record_) buf_[used_++] = ' ';
  first_in_record_ = false;
}

void RecordWriter::put(int32_t v) {
  separate();
  char* b = buf_.data() + used_;
  used_ = std::to_chars(b, buf_.data() + buf_.size(), v).ptr - buf_.data();
}

void RecordWriter::put(float v) {
  separate();
  char* b = buf_.data() + used_;
  used_ = std::to_chars(b, buf_.data() + buf_.size(), v).ptr - buf_.data();
}

void RecordWriter::put(std::span<const float> values) {
  for (float v : values) put(v);
}

void RecordWriter::end_record() {
  if (used_ == buf_.size()) flush();
  buf_[used_++] = '\n';
  first_in_record_ = true;
}

void RecordWriter::flush() {
  if (!file_) return;
  const size_t n = used_;
  used_ = 0;  // what failed to go out is not tried again
  if ((n > 0 && std::fwrite(buf_.data(), 1, n, file_) != n) || std::fflush(file_) != 0)
    throw OutputError(name_, std::string("write failed: ") + std::strerror(errno));
}

std::string format_real(float v) {
  char text[LONGEST_VALUE];
  return std::string(text, std::to_chars(text, text + sizeof text, v).ptr);
}
