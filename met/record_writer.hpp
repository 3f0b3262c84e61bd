#pragma once
// Buffered writing of free-format output records: integers as integers, reals
// in the shortest form that reads back to the same float, values separated by
// one blank, one record per line. No iostream formatting.

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

class RecordWriter {
 public:
  // Creates or empties the named file; throws OutputError when it cannot.
  explicit RecordWriter(const std::string& path);
  // Writes to an open stream (standard output); `name` is used in messages.
  RecordWriter(std::FILE* stream, std::string name);
  ~RecordWriter();  // flushes; never throws
  RecordWriter(const RecordWriter&) = delete;
  RecordWriter& operator=(const RecordWriter&) = delete;

  void put(int32_t v);
  void put(float v);
  void put(std::span<const float> values);
  void end_record();  // line end
  // Writes out the buffer; throws OutputError on a write error (a full disk).
  void flush();
  const std::string& name() const { return name_; }

 private:
  void separate();
  std::FILE* file_ = nullptr;
  bool owns_ = false;
  std::string name_;
  std::vector<char> buf_;
  size_t used_ = 0;
  bool first_in_record_ = true;
};

// Shortest round-trip text of a float (as std::to_chars gives it), for
// console messages.
std::string format_real(float v);
