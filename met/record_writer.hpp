#pragma once
// Buffered writing of free-format output records: integers as integers, reals
// in the shortest form that reads back to the same real, values separated by
// one blank, one record per line. No iostream formatting.
//
// Turning floats into text is most of the cost of a model run's output, as
// much as the physics itself. A writer that owns its file therefore collects
// the values of a block of records and hands each full block to a thread of
// its own, which formats and writes it while the model computes the next
// block. The text and its order are those of a plain buffered writer; a write
// error met by the thread is reported by the put that hands over the next
// block, or by flush. A writer on a shared stream (standard output), or one
// that cannot start a thread, formats and writes in the caller's thread.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "real.hpp"

class RecordWriter {
 public:
  // Creates or empties the named file; throws OutputError when it cannot.
  explicit RecordWriter(const std::string& path);
  // Writes to an open stream (standard output); `name` is used in messages.
  RecordWriter(std::FILE* stream, std::string name);
  ~RecordWriter();  // flushes; never throws
  RecordWriter(const RecordWriter&) = delete;
  RecordWriter& operator=(const RecordWriter&) = delete;

  void put(int32_t v) { add({Item::INT, v, 0}); }
  void put(real v) { add({Item::REAL, 0, v}); }
  void put(std::span<const real> values);
  void end_record() { add({Item::END, 0, 0}); }  // line end
  // Writes out everything put so far; throws OutputError on a write error (a
  // full disk).
  void flush();
  const std::string& name() const { return name_; }

 private:
  struct Item {
    enum Kind : uint8_t { INT, REAL, END } kind;
    int32_t i;
    real f;
  };
  using Block = std::vector<Item>;

  void add(const Item& item) {
    filling_.push_back(item);
    if (filling_.size() == filling_.capacity()) hand_over();
  }
  bool formatter_running();
  void hand_over();                  // the full block goes out
  void wait_idle(std::unique_lock<std::mutex>& lock);
  std::string write_block(const Block& block);  // formats and writes; the error text or ""
  void format_blocks();              // the formatting thread

  std::FILE* file_ = nullptr;
  bool owns_ = false;
  bool threaded_ = false;            // full blocks go to the formatting thread
  std::string name_;
  Block filling_;                    // the caller's block
  std::vector<char> text_;           // the formatter's text of one block
  bool first_in_record_ = true;      // the formatter's position in its record

  // Shared with the formatting thread: changed under mutex_, and busy_ and
  // stop_ also looked at without it while a thread waits for the other.
  std::mutex mutex_;
  std::condition_variable changed_;
  Block pending_;                    // the block being formatted
  std::atomic<bool> busy_ = false;   // pending_ holds a block not yet written
  std::atomic<bool> stop_ = false;
  std::string error_;                // the first write error
  std::thread formatter_;            // started with the first full block
};

// Shortest round-trip text of a real (as std::to_chars gives it), for
// console messages.
std::string format_real(real v);
