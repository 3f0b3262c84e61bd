#include "record_writer.hpp"

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstring>
#include <system_error>

#include "errors.hpp"
#include "real.hpp"

namespace {
constexpr size_t BLOCK_ITEMS = 32768; // values and line ends handed over at a time
constexpr size_t LONGEST_VALUE = 32;  // a separator and the longest real or integer text

std::string write_failed() { return std::string("write failed: ") + std::strerror(errno); }

// Waits for the other thread by yielding the processor for up to 2 ms, about
// a block's time, before going to sleep: waking a sleeping thread can take a
// millisecond on a virtual machine, as long as formatting a block. Yielding
// costs nothing when other work is waiting for the processor.
template <class Ready>
void spin_until(const Ready& ready) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(2);
  while (!ready() && std::chrono::steady_clock::now() < until) std::this_thread::yield();
}
}  // namespace

RecordWriter::RecordWriter(const std::string& path) : name_(path) {
  file_ = std::fopen(path.c_str(), "wb");
  if (!file_) throw OutputError(path, std::string("cannot create: ") + std::strerror(errno));
  owns_ = true;
  threaded_ = true;
  filling_.reserve(BLOCK_ITEMS);
  pending_.reserve(BLOCK_ITEMS);
}

RecordWriter::RecordWriter(std::FILE* stream, std::string name)
    : file_(stream), name_(std::move(name)) {
  filling_.reserve(BLOCK_ITEMS);
}

RecordWriter::~RecordWriter() {
  try {
    flush();
  } catch (...) {
    // A destructor must not throw; a caller that needs to know calls flush().
  }
  if (formatter_.joinable()) {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    changed_.notify_all();
    formatter_.join();
  }
  if (owns_) std::fclose(file_);
}

void RecordWriter::put(std::span<const real> values) {
  for (real v : values) put(v);
}

// The formatting thread, started once; false when the writer formats in the
// caller's thread: on a shared stream, or when no thread can be started (a
// limit on threads or memory), which leaves the output as it would be.
bool RecordWriter::formatter_running() {
  if (formatter_.joinable()) return true;
  if (!threaded_) return false;
  try {
    formatter_ = std::thread(&RecordWriter::format_blocks, this);
  } catch (const std::system_error&) {
    threaded_ = false;
  }
  return threaded_;
}

void RecordWriter::hand_over() {
  if (!formatter_running()) {
    // A shared stream takes the block at once, in order with the caller's
    // other writes to it.
    const std::string error = write_block(filling_);
    filling_.clear();
    if (!error.empty()) throw OutputError(name_, error);
    return;
  }
  std::unique_lock lock(mutex_);
  wait_idle(lock);
  if (!error_.empty()) throw OutputError(name_, error_);
  std::swap(pending_, filling_);
  busy_ = true;
  lock.unlock();
  changed_.notify_all();
  filling_.clear();
}

void RecordWriter::wait_idle(std::unique_lock<std::mutex>& lock) {
  if (busy_) {
    lock.unlock();
    spin_until([this] { return !busy_; });
    lock.lock();
  }
  changed_.wait(lock, [this] { return !busy_; });
}

void RecordWriter::flush() {
  if (!file_) return;
  if (formatter_.joinable()) {
    if (!filling_.empty()) hand_over();
    std::unique_lock lock(mutex_);
    wait_idle(lock);
    if (!error_.empty()) throw OutputError(name_, error_);
  } else {
    const std::string error = write_block(filling_);
    filling_.clear();
    if (!error.empty()) throw OutputError(name_, error);
  }
  if (std::fflush(file_) != 0) throw OutputError(name_, write_failed());
}

std::string RecordWriter::write_block(const Block& block) {
  if (text_.size() < block.size() * LONGEST_VALUE) text_.resize(block.capacity() * LONGEST_VALUE);
  char* const begin = text_.data();
  char* const end = begin + text_.size();
  char* p = begin;
  for (const Item& item : block) {
    if (item.kind == Item::END) {
      *p++ = '\n';
      first_in_record_ = true;
      continue;
    }
    if (!first_in_record_) *p++ = ' ';
    first_in_record_ = false;
    p = item.kind == Item::INT ? std::to_chars(p, end, item.i).ptr : std::to_chars(p, end, item.f).ptr;
  }
  const size_t n = p - begin;
  // Flushed block by block, so that a full disk shows at the block that met it.
  if ((n > 0 && std::fwrite(begin, 1, n, file_) != n) || std::fflush(file_) != 0)
    return write_failed();
  return "";
}

void RecordWriter::format_blocks() {
  std::unique_lock lock(mutex_);
  for (;;) {
    if (!busy_ && !stop_) {
      lock.unlock();
      spin_until([this] { return busy_ || stop_; });
      lock.lock();
    }
    changed_.wait(lock, [this] { return busy_ || stop_; });
    if (!busy_) return;
    const bool failed = !error_.empty();  // after a failed write nothing more goes out
    lock.unlock();
    std::string error = failed ? std::string() : write_block(pending_);
    lock.lock();
    if (!error.empty()) error_ = std::move(error);
    busy_ = false;
    changed_.notify_all();
  }
}

std::string format_real(real v) {
  char text[LONGEST_VALUE];
  return std::string(text, std::to_chars(text, text + sizeof text, v).ptr);
}
