#pragma once
// Buffered writing of free-format output records: integers as integers, reals
// in the shortest form that reads back to the same real, values separated by
// one blank, one record per line. No iostream formatting.
//
// Turning reals into text is most of the cost of a model run's output, as
// much as the physics itself, so each value is formatted straight into the
// writer's buffer (write_shortest: Dragonbox's digits) and a full buffer goes
// to the file in one write. Everything
// happens in the caller's thread: a model run is one thread, and an ensemble
// or a calibration fills the machine's cores with runs.

#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "format_real.hpp"
#include "real.hpp"
#include "shortest_text.hpp"

class RecordWriter {
 public:
  // Creates or empties the named file; throws OutputError when it cannot.
  // A record of the file is `lines_per_record` lines (snowpoint's step is
  // three): when a write fails (a full disk, a file-size limit), the file is
  // cut back to its last whole record before the error is reported, so that
  // what it holds reads as the records of the steps run.
  explicit RecordWriter(const std::string& path, int32_t lines_per_record = 1);
  // Writes to an open stream (standard output) that stays open for its owner;
  // `name` is used in messages.
  RecordWriter(std::FILE* stream, std::string name);
  // Writes out what is left and closes an owned file; never throws. A caller
  // that needs to know of a failure calls close() (or flush()) first.
  ~RecordWriter();
  RecordWriter(const RecordWriter&) = delete;
  RecordWriter& operator=(const RecordWriter&) = delete;

  void put(int32_t v) {
    char* p = room();
    p_ = std::to_chars(p, end_, v).ptr;
  }
  void put(real v) {
    char* p = room();
    // A whole number below 10^4 in magnitude (0 above all: a quarter of a
    // model's values) has no shorter form than its digits, and its digits
    // read back exactly: the real's shortest text, at the cost of an
    // integer's. -0 keeps its sign through the real's path.
    if (v > -10000 && v < 10000) {
      const int32_t i = static_cast<int32_t>(v);
      if (static_cast<real>(i) == v && (i != 0 || !std::signbit(v))) {
        p_ = std::to_chars(p, end_, i).ptr;
        return;
      }
    }
    p_ = write_shortest(p, v);
  }
  void put(std::span<const real> values) {
    for (real v : values) put(v);
  }
  void end_record() {  // line end
    if (p_ == end_) drain();
    *p_++ = '\n';
    first_in_record_ = true;
    if (++lines_ == lines_per_record_) {
      lines_ = 0;
      whole_ = p_;
    }
  }
  // Writes out everything put so far; throws OutputError on a write error (a
  // full disk).
  void flush();
  // Writes out everything and closes an owned file (a stream stays open);
  // throws OutputError when the write or the close fails: a close can be the
  // first to learn of a full disk or a lost file server. Nothing may be put
  // after it.
  void close();
  const std::string& name() const { return name_; }

 private:
  // Where the next value's text goes, after its separator: room is made for
  // the longest value.
  char* room() {
    if (end_ - p_ < LONGEST_VALUE) drain();
    if (!first_in_record_) *p_++ = ' ';
    first_in_record_ = false;
    return p_;
  }
  void drain();  // the buffered text goes to the file; throws OutputError
  [[noreturn]] void fail(std::string error);  // keeps the first write error and throws it
  // After a write that put only the first `done` characters of the buffer
  // into the file: cuts an owned file back to the end of its last whole record.
  void keep_whole_records(size_t done);

  // a separator and the longest value text
  static constexpr std::ptrdiff_t LONGEST_VALUE = 1 + SHORTEST_TEXT_MAX;

  std::FILE* file_ = nullptr;
  bool owns_ = false;
  std::string name_;
  std::vector<char> text_;  // the text not yet written
  char* p_ = nullptr;       // end of the text in text_
  char* end_ = nullptr;     // end of text_
  bool first_in_record_ = true;
  std::string error_;  // the first write error: after it nothing more goes out
  int32_t lines_per_record_ = 1;
  int32_t lines_ = 0;             // lines of the record in progress
  int32_t lines_at_start_ = 0;    // the same at the start of the buffer
  char* whole_ = nullptr;         // end of the last whole record in the buffer
  int64_t written_ = 0;           // characters in the file
  int64_t file_whole_ = 0;        // where the file's last whole record ends
};
